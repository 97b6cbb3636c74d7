#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QPainter;

namespace kvm {
class Table;
class WorkPaths;
}  // namespace kvm

// The picture effects: ten numbered frame sequences played over the album
// from a chosen time. The rules here are shared by the editor, production
// and the batch tool, so all three schedule and play an effect alike.
namespace kvm::effects::picture {

// The picture-effect table (`ListView_Image`, on the editor and on the main
// window) and the editor's visible list.
inline const QString kEffectTable = QStringLiteral("ListView_Image");
inline const QString kVisibleList = QStringLiteral("ListView_Image_2");
inline const QString kShadowTable = QStringLiteral("ListView_Image_tuodong_linshi");

inline const QString kWaiting = QStringLiteral("tingzhi");
inline const QString kRunning = QStringLiteral("qidong");

constexpr int kEffectCount = 10;
constexpr int kFrameCount = 120;

// The editor's preview panel and the production frame the effect frames
// are drawn for.
constexpr int kPreviewWidth = 513;
constexpr int kPreviewHeight = 289;

// Cells of a picture-effect row: the item text, then values 0 to 4.
namespace column {
constexpr int kFrames = 0;  // "120"
constexpr int kStart = 1;   // "mm:ss"
constexpr int kEnd = 2;     // always "暂无"
constexpr int kState = 3;   // "tingzhi" / "qidong"
constexpr int kName = 4;    // "画面特效1" ...
constexpr int kNumber = 5;  // "0" ... "9"
constexpr int kCount = 6;
}  // namespace column

QStringList effectTableCaptions();
// "序号", "帧数", "开始时间", "画面特效名称"; each row also carries the
// stored effect number as a fifth cell without a column.
QStringList visibleListCaptions();

// The ten names, in the order of their stored numbers 0 ... 9.
QStringList effectNames();
// What each of them shows, in one line, in the same order.
QStringList effectDescriptions();

// Relative folder of the effect with stored number `number` (0 ... 9).
QString effectFolder(int number);
// How many effect folders 1, 2, 3 ... exist in a row, stopping at the
// first missing one.
int installedEffectFolders(const WorkPaths& paths);
// The names the editor offers: all ten when folder 1 exists, none otherwise.
QStringList offeredEffectNames(const WorkPaths& paths);

// What the editor's inputs (or a batch option) ask for.
struct PictureEffectInput {
    bool namesOffered = true;  // false: no effect is installed
    int minute = -1;           // -1: nothing selected
    int second = -1;
    int effect = -1;  // stored number, -1: nothing selected
};

// The first reason the input cannot be added, as the editor says it; empty
// when it can.
QString pictureEffectProblem(const PictureEffectInput& input);
QStringList pictureEffectRow(const PictureEffectInput& input);
// Checks the input and appends its row; false with the message otherwise.
bool addPictureEffect(Table& effects, const PictureEffectInput& input, QString* problem);

// "NAME@mm:ss" as the batch tool takes it; nullopt with the reason (for
// the command line) when it is not one.
std::optional<PictureEffectInput> parsePictureEffectOption(const QString& value, QString* why);

// The visible list row of table row `row`: row number, frame count, start
// time, name, and the stored number as the hidden fifth cell.
QStringList visibleRow(const Table& effects, int row);
void rebuildVisibleList(const Table& effects, Table& list);
// Deletes the given rows (any order, duplicates and strays ignored) from
// the table and the list, last first, and numbers the list 1 ... n again.
void deleteRows(Table& effects, Table& list, std::vector<int> rows);

// Replaces `to` by the rows of `from`, every one waiting ("tingzhi").
void copyEffects(const Table& from, Table& to);
// Whether copyEffects(from, to) would leave `to` as it is.
bool sameEffects(const Table& from, const Table& to);

// One step of row `row` against the clock text: starts a waiting row whose
// start time is the clock, advances a running row by one frame and ends
// it once it has shown all its frames. `counter` is the row's frame
// counter. Returns the frame to show now (1 ... frame count), 0 for none.
struct StepResult {
    bool started = false;
    bool finished = false;
    int frame = 0;
};
StepResult stepRow(Table& effects, int row, const QString& clock, int& counter);

// Frame files of effect `number`: the preview frames "N.png" and the
// production frames "2_N.png" (with the extension field 6).
QString previewFramePath(const WorkPaths& paths, int number, int frame);
QString productionFramePath(const WorkPaths& paths, int number, int frame);

// An effect frame and where it goes (see effect_frame_format.h): the
// stored picture covers `area()`, magnified `scale` times when it was
// stored smaller than it is shown. `parts` are rectangles of the stored
// picture outside which nothing is drawn, so that drawing a frame of small
// particles touches little more than the particles.
struct EffectFrame {
    QImage image;  // premultiplied; null when the file is missing or damaged
    QPoint at;
    int scale = 1;
    std::vector<QRect> parts;
    QRect area() const { return QRect(at, image.size() * scale); }
};
EffectFrame readEffectFrame(const QString& path);

// Square blocks of `tile` pixels holding or touching a pixel that is not
// transparent, joined along each row of blocks into rectangles and cut to
// the image.
std::vector<QRect> drawnParts(const QImage& premultiplied, int tile);

// Draws the frame's parts over its area; a magnified frame is filtered
// smoothly and looks as if it were drawn whole.
void drawEffectFrame(QPainter& painter, const EffectFrame& frame);

}  // namespace kvm::effects::picture

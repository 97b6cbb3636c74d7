#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::photos {

// The single-photo template preview plays one template instance of the album
// in a small area. It works on copies in a folder of its own, laid out like
// the album's template folders, so a movie finds "picture_k" beside itself
// and "picture_0" in "pic" two levels up, exactly as in production.
namespace preview {

constexpr int kAreaWidth = 800;
constexpr int kAreaHeight = 450;
// The album frame the slot pictures were made for.
constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;
// More photos than any template holds means the row is not one of ours.
constexpr int kMostSlots = 64;

// A slot picture made for the 1920 x 1080 frame, scaled to the preview
// (each side in proportion, rounded down; never below one pixel).
QSize pictureSize(QSize slotPicture);

// The preview plays at the album's speed, 25 frames a second, and gives the
// ending template as many frames as an album gives it.
constexpr int kFramesPerSecond = 25;
constexpr int kEndingFrames = 100;
// The frame due `elapsedMs` after frame `first` was due, at the album's
// speed, but never past `last`: a frame that took long to draw makes the
// next ones skip rather than the preview fall behind.
int dueFrame(long long elapsedMs, int first, int last);

// The preview folder and the files in it.
QString folder(const WorkPaths& paths);
QString startPicture(const WorkPaths& paths);                 // pic/picture_0
QString instanceFolder(const WorkPaths& paths, const QString& n);
QString instanceMovie(const WorkPaths& paths, const QString& n);
QString endingMovie(const WorkPaths& paths);

// What the preview shows of photo row `row` of the album.
struct PhotoFacts {
    int row = -1;
    QString name;         // "相片名称："
    QString orientation;  // "横照相片" / "竖照相片"
    QString type;         // the extension in capitals
    QString number;       // 1-based
    QString size;         // width "*" height
    QString folder;       // template folder n of the instance
    int photoCount = 0;   // photos of the instance
};

// The facts of a row; false with a message for the user when the row does
// not describe a usable instance.
bool photoFacts(const Board& main, int row, PhotoFacts* facts, QString* error);

// Builds the preview folder for the instance of `facts`: the copies of the
// instance movie and of the ending template, and the slot pictures scaled to
// the preview. Reads the album's files and writes only below folder().
// False with a message for the user (and the folder removed) when an album
// file is missing or damaged or a copy cannot be written.
bool build(const WorkPaths& paths, const PhotoFacts& facts, QString* error,
           const std::function<void()>& pump = {});

// Puts the opening picture into pic/picture_0 (a black picture when the
// shipped one cannot be read). False with a message when it cannot be written.
bool writeStartPicture(const WorkPaths& paths, QString* error);

// Deletes the preview folder with everything in it, and the folders it sits in.
void remove(const WorkPaths& paths);

}  // namespace preview

}  // namespace kvm::photos

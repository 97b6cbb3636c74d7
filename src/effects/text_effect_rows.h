#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kvm {
class Table;
}

namespace kvm::effects {

// The text-effect table (`ListView_Label`, on the editor and on the main
// window), the motion catalogue and the visible effect list of the editor.
inline const QString kEffectTable = QStringLiteral("ListView_Label");
inline const QString kCatalogueTable = QStringLiteral("ListView_texiao_name");
inline const QString kVisibleList = QStringLiteral("suiListView_Label_2");

// The editor's preview panel; the catalogue's fixed coordinates are taken
// from it.
constexpr int kPreviewWidth = 513;
constexpr int kPreviewHeight = 289;

constexpr int kSmallestSize = 10;
constexpr int kLargestSize = 40;

// Cells of a text-effect row: the item text, then values 0 to 13.
namespace column {
constexpr int kText = 0;
constexpr int kStart = 1;        // "mm:ss"
constexpr int kEnd = 2;          // always "暂无"
constexpr int kState = 3;        // "tingzhi" / "qidong"
constexpr int kMotion = 4;       // motion code
constexpr int kX = 5;            // x_zhi
constexpr int kY = 6;            // y_zhi
constexpr int kName = 7;         // effect name
constexpr int kColourName = 8;   // "clWhite"
constexpr int kFont = 9;
constexpr int kSize = 10;        // points, "10" .. "40"
constexpr int kBold = 11;        // "cuti" or "0"
constexpr int kItalic = 12;      // "xieti" or "0"
constexpr int kUnderline = 13;   // "xiahuaxian" or "0"
constexpr int kColourNumber = 14;
constexpr int kCount = 15;
}  // namespace column

QStringList effectTableCaptions();
// The visible list's nine columns; each row carries the colour number as a
// tenth cell without a column.
QStringList visibleListCaptions();

struct CatalogueRow {
    QString caption;
    QString code;
    int x = 0;  // x_zhi
    int y = 0;  // y_zhi
};
// The seven catalogue rows for a panel of this size: the horizontal motions
// run along half the panel's width as their row, the vertical one along half
// its height as its column.
std::vector<CatalogueRow> motionCatalogue(int panelWidth = kPreviewWidth, int panelHeight = kPreviewHeight);
void fillCatalogue(Table& catalogue, int panelWidth = kPreviewWidth, int panelHeight = kPreviewHeight);

// The effect names the editor offers, name i running catalogue row i's
// motion and saying what it does ("从左向右" runs from left to right).
QStringList offeredEffectNames();

// What the editor's inputs (or a batch option) ask for.
struct TextEffectInput {
    QString text;
    int minute = -1;  // -1: nothing selected
    int second = -1;
    int effect = -1;  // index in offeredEffectNames()
    QString colourName = QStringLiteral("clWhite");
    long long colourNumber = 0xFFFFFF;
    QString font;
    int size = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The first reason the input cannot be added, as the editor says it; empty
// when it can.
QString textEffectProblem(const TextEffectInput& input);
// The table row for an input that passes the checks.
QStringList textEffectRow(const TextEffectInput& input);
// Checks the input and appends its row; false with the message otherwise.
bool addTextEffect(Table& effects, const TextEffectInput& input, QString* problem);

// The visible list row of table row `row`.
QStringList visibleRow(const Table& effects, int row);
void rebuildVisibleList(const Table& effects, Table& list);

// Replaces `to` by the rows of `from`, every one waiting ("tingzhi").
void copyEffects(const Table& from, Table& to);
// Whether copyEffects(from, to) would leave `to` as it is.
bool sameEffects(const Table& from, const Table& to);

}  // namespace kvm::effects

#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

namespace kvm {
class Board;
class Table;
}  // namespace kvm

namespace kvm::audio {

// The look of an LRC lyric lives in sub-items 5-13 of its row in the lyric
// table `ListView_daoru_LRC` (columns 6-14, column 0 being the caption).
enum LyricLookColumn {
    kLookColourName = 6,
    kLookColour,
    kLookSize,
    kLookFace,
    kLookBold,
    kLookItalic,
    kLookUnderline,
    kLookHorizontal,
    kLookVertical,
};

// Sizes are stored as they show on the settings dialog's sample panel; a
// target of width W draws them at size x W / 513.
constexpr int kLookPanelWidth = 513;
constexpr int kLookPanelHeight = 289;
// Sizes the size box offers.
constexpr int kLookSmallestSize = 10;
constexpr int kLookLargestSize = 40;

enum class HorizontalPlace { Left, Centre, Right };
enum class VerticalPlace { Top, Middle, Bottom };

// What a new lyric starts with: white bold 黑体 of size 10, centred at the bottom.
struct LyricLook {
    QString colourName = QStringLiteral("clWhite");
    long long colourNumber = 16777215;
    int size = 10;
    QString face = QStringLiteral("黑体");
    bool bold = true;
    bool italic = false;
    bool underline = false;
    HorizontalPlace horizontal = HorizontalPlace::Centre;
    VerticalPlace vertical = VerticalPlace::Bottom;

    bool operator==(const LyricLook& o) const;
    bool operator!=(const LyricLook& o) const { return !(*this == o); }
};

// Reads the look from a lyric row (caption first). A cell that does not
// hold a value the look knows keeps the new-lyric value, so a damaged row
// still draws.
LyricLook lyricLookFromRow(const QStringList& row);
// Sub-items 5-13 as the lyric table keeps them.
QStringList lyricLookCells(const LyricLook& look);
void storeLyricLook(Table& lyrics, int row, const LyricLook& look);

// The lyric list's sub-items 4-9 for a look: colour name, size, face, the
// styles ("[粗体][斜体][下划线]"), "歌词左边"/"歌词居中"/"歌词右边" and
// "歌词在上面"/"歌词在中间"/"歌词在下面".
QStringList lyricListLookCells(const LyricLook& look);
// Shows the look of row `row` of the lyric table `ListView_daoru_LRC` in the
// same row of the lyric list `suiListView_geci_liebiao`, when it has that row.
void refreshLyricListLook(Board& main, int row);

// (stored size x target width) div 513.
int scaledLyricSize(int storedSize, int targetWidth);
// Left and top edge of a label of the given size on the target: 10 pixels
// from the named edge, or centred.
int lyricLeft(HorizontalPlace place, int labelWidth, int targetWidth);
int lyricTop(VerticalPlace place, int labelHeight, int targetHeight);

// A lyric line ready to draw: the label sized to its text and placed.
struct LyricLabel {
    QString text;
    QFont font;
    int size = 0;  // the look's size scaled to the target, in points
    QColor colour;
    QRect rect;
};

// Applies a look to a label with this text on a target of the given size.
LyricLabel applyLyricLook(const LyricLook& look, const QString& text, QSize target);
void paintLyricLabel(QPainter& painter, const LyricLabel& label);

// Lines shown together (a line and its translation, stamped alike): the
// first in the look, every further one in the same look a size smaller
// (four fifths), each under the one before; the block goes where the look
// puts a label of the block's height. A line wider than the target (less
// its 10-pixel edges) is drawn smaller, down to smallestFittedSize, and
// then broken into at most kMostWrappedLines labels. No lines, no labels.
std::vector<LyricLabel> applyLyricLook(const LyricLook& look, const QStringList& lines, QSize target);
constexpr int kMostWrappedLines = 3;
// The rectangle the labels take together.
QRect lyricLabelsRect(const std::vector<LyricLabel>& labels);

}  // namespace kvm::audio

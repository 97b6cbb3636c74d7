/*
 * Turns a lyric's look between the text cells of its lyric-table row, a LyricLook and the
 * sub-items the lyric list shows, and lays lyric lines out as labels on a target. lyricLookFromRow
 * reads each cell on its own and keeps the new-lyric value for any cell it cannot read, while
 * lyricLookCells and storeLyricLook write the same nine cells back from kLookColourName on.
 * applyLyricLook scales the stored size by the target's width, builds the font and places the
 * label. The overload for several lines fits each one to the width, stacks the labels and places
 * the block as one. keepVisiblePart trims labels far wider than the target before they are
 * painted.
 */
#include "lyrics/lyric_look.h"

#include <QFontMetricsF>
#include <QtMath>
#include <algorithm>

#include "core/board.h"
#include "album/named_colours.h"
#include "drawing/text_fit.h"
#include "drawing/text_label.h"

namespace kvm::audio {

namespace {

const QString kLyricTable = QStringLiteral("ListView_daoru_LRC");
const QString kLyricList = QStringLiteral("suiListView_geci_liebiao");
// Written for a face that is not set and for each style that is off; a face cell holding it reads
// as no face.
const QString kNone = QStringLiteral("wu");
const QString kBold = QStringLiteral("cuti");
const QString kItalic = QStringLiteral("xieti");
const QString kUnderline = QStringLiteral("xiahuaxian");

// Pairs the keyword stored in the lyric table with the text the lyric list shows. A place's enum
// value is its index in the arrays below, so their order must follow HorizontalPlace and
// VerticalPlace.
struct PlaceName {
    const char* keyword;
    const char* listText;
};
constexpr PlaceName kHorizontalNames[] = {
    {"zuobian", "歌词左边"}, {"juzhong", "歌词居中"}, {"youbian", "歌词右边"}};
constexpr PlaceName kVerticalNames[] = {
    {"shangmian", "歌词在上面"}, {"zhongjian", "歌词在中间"}, {"xiamian", "歌词在下面"}};

// A line far wider than its target (a damaged file can hold a megabyte on
// one line) keeps only the characters that can show, with a font size to
// spare on either side for the rim and an italic lean: painting builds the
// outline of every glyph it is given, and a million glyphs take gigabytes.
void keepVisiblePart(LyricLabel* label, int targetWidth) {
    const QFontMetricsF metrics(label->font);
    const QString& text = label->text;
    // At least 8 pixels of slack past each edge, and a font size of slack for large fonts.
    const qreal margin = std::max(8, label->font.pixelSize());
    qreal x = label->rect.left();
    qreal fromX = x;
    qsizetype from = -1;
    qsizetype to = text.size();
    // Walks the characters left to right, adding their advances from the label's left edge, which
    // is negative for a wide label that is centred or on the right. A surrogate pair is measured
    // and stepped over as one character, so it is never split.
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qreal advance =
            pair ? metrics.horizontalAdvance(QString(text.constData() + i, 2)) : metrics.horizontalAdvance(text.at(i));
        // The first character that starts past the right edge plus the margin is cut, along with
        // all that follow it.
        if (x > targetWidth + margin) {
            to = i;
            break;
        }
        // The first character whose right end reaches the margin left of the edge starts the kept
        // text, and fromX records where it begins.
        if (from < 0 && x + advance >= -margin) {
            from = i;
            fromX = x;
        }
        x += advance;
        i += pair ? 2 : 1;
    }
    // When no character reached the left side, the kept text is empty.
    if (from < 0) from = to;
    label->text = text.mid(from, to - from);
    const int left = qFloor(fromX);
    // The new rectangle runs from the kept start to where the walk stopped. Its height and top
    // stay as they were.
    label->rect = QRect(left, label->rect.top(), std::max(0, qCeil(x) - left), label->rect.height());
}

// A short row gives an empty cell rather than reading past its end.
QString cellAt(const QStringList& row, int column) { return column < row.size() ? row.at(column) : QString(); }

template <typename Place>
bool placeFromKeyword(const PlaceName (&names)[3], const QString& keyword, Place* place) {
    // Only the three names are known. An unknown keyword leaves *place unchanged, so the new-lyric
    // place stays.
    for (int i = 0; i < 3; ++i) {
        if (keyword == QLatin1String(names[i].keyword)) {
            *place = static_cast<Place>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

bool LyricLook::operator==(const LyricLook& o) const {
    return colourName == o.colourName && colourNumber == o.colourNumber && size == o.size && face == o.face &&
           bold == o.bold && italic == o.italic && underline == o.underline && horizontal == o.horizontal &&
           vertical == o.vertical;
}

LyricLook lyricLookFromRow(const QStringList& row) {
    LyricLook look;
    // The name is kept even when namedColourIndex does not know it.
    const QString name = cellAt(row, kLookColourName);
    if (!name.isEmpty()) look.colourName = name;
    long long number = 0;
    // The stored number wins when it is a decimal from 0 to 0xFFFFFF. Otherwise the number of the
    // named colour is used, and when the name is unknown too, the default white stays.
    if (parseDecimal(cellAt(row, kLookColour), &number) && number >= 0 && number <= 0xFFFFFF) {
        look.colourNumber = number;
    } else if (const int named = namedColourIndex(name); named >= 0) {
        look.colourNumber = namedColours()[size_t(named)].number;
    }
    long long size = 0;
    // A size outside 1..1000, or one that is not a decimal, keeps the default 10.
    if (parseDecimal(cellAt(row, kLookSize), &size) && size > 0 && size <= 1000) look.size = int(size);
    const QString face = cellAt(row, kLookFace).trimmed();
    // A blank face cell or kNone keeps the default face.
    if (!face.isEmpty() && face != kNone) look.face = face;
    // A style cell that exists but holds anything other than its keyword turns the style off. A
    // row too short to hold the cell keeps the default, so bold stays on.
    if (row.size() > kLookBold) look.bold = cellAt(row, kLookBold) == kBold;
    if (row.size() > kLookItalic) look.italic = cellAt(row, kLookItalic) == kItalic;
    if (row.size() > kLookUnderline) look.underline = cellAt(row, kLookUnderline) == kUnderline;
    placeFromKeyword(kHorizontalNames, cellAt(row, kLookHorizontal), &look.horizontal);
    placeFromKeyword(kVerticalNames, cellAt(row, kLookVertical), &look.vertical);
    return look;
}

QStringList lyricLookCells(const LyricLook& look) {
    // Nine cells in the order of LyricLookColumn, so lyricLookFromRow reads back what this writes.
    return {look.colourName,
            QString::number(look.colourNumber),
            QString::number(look.size),
            look.face,
            look.bold ? kBold : kNone,
            look.italic ? kItalic : kNone,
            look.underline ? kUnderline : kNone,
            QLatin1String(kHorizontalNames[int(look.horizontal)].keyword),
            QLatin1String(kVerticalNames[int(look.vertical)].keyword)};
}

void storeLyricLook(Table& lyrics, int row, const LyricLook& look) {
    // A row outside the table is ignored.
    if (row < 0 || row >= lyrics.count()) return;
    const QStringList cells = lyricLookCells(look);
    // Cell i goes to column kLookColourName + i, that is columns 6 to 14.
    for (int i = 0; i < cells.size(); ++i) lyrics.setCell(row, kLookColourName + i, cells[i]);
}

QStringList lyricListLookCells(const LyricLook& look) {
    // Each style that is on adds its bracketed tag. With none on, the cell is empty.
    QString styles;
    if (look.bold) styles += QStringLiteral("[粗体]");
    if (look.italic) styles += QStringLiteral("[斜体]");
    if (look.underline) styles += QStringLiteral("[下划线]");
    return {shownColourName(look.colourName),
            QString::number(look.size),
            look.face,
            styles,
            QString::fromUtf8(kHorizontalNames[int(look.horizontal)].listText),
            QString::fromUtf8(kVerticalNames[int(look.vertical)].listText)};
}

void refreshLyricListLook(Board& main, int row) {
    const Table* lyrics = main.findTable(kLyricTable);
    // Does nothing when either table is missing or the lyric table lacks the row.
    if (!lyrics || row < 0 || row >= lyrics->count() || !main.findTable(kLyricList)) return;
    Table& list = main.table(kLyricList);
    if (row >= list.count()) return;
    // The list shows the look from its sub-item 4 (column 5) on.
    const QStringList cells = lyricListLookCells(lyricLookFromRow(lyrics->row(row)));
    for (int i = 0; i < cells.size(); ++i) list.setCell(row, 5 + i, cells[i]);
}

int scaledLyricSize(int storedSize, int targetWidth) {
    // Widened to 64 bits before multiplying, and the division truncates. Example: size 10 on a
    // 1920-wide frame gives 19200 / 513 = 37.
    return int(static_cast<long long>(storedSize) * targetWidth / kLookPanelWidth);
}

// When centred or on the right, a label wider than the target gets a negative left edge.
int lyricLeft(HorizontalPlace place, int labelWidth, int targetWidth) {
    switch (place) {
        case HorizontalPlace::Left:
            return 10;
        case HorizontalPlace::Centre:
            return (targetWidth - labelWidth) / 2;
        case HorizontalPlace::Right:
            break;
    }
    // Right comes here after the switch.
    return targetWidth - labelWidth - 10;
}

int lyricTop(VerticalPlace place, int labelHeight, int targetHeight) {
    switch (place) {
        case VerticalPlace::Top:
            return 10;
        case VerticalPlace::Middle:
            return (targetHeight - labelHeight) / 2;
        case VerticalPlace::Bottom:
            break;
    }
    return targetHeight - labelHeight - 10;
}

LyricLabel applyLyricLook(const LyricLook& look, const QString& text, QSize target) {
    LyricLabel label;
    label.text = text;
    // Only the target's width sets the drawn size; its height plays no part.
    label.size = scaledLyricSize(look.size, target.width());
    label.font = labelFont(look.face, label.size, look.bold, look.italic, look.underline);
    label.colour = colourFromNumber(look.colourNumber);
    const QSize size = labelSize(label.font, text);
    label.rect = QRect(QPoint(lyricLeft(look.horizontal, size.width(), target.width()),
                              lyricTop(look.vertical, size.height(), target.height())),
                       size);
    // Only labels more than twice the target's width are trimmed. Narrower ones keep all their
    // text.
    if (size.width() > 2 * target.width()) keepVisiblePart(&label, target.width());
    return label;
}

void paintLyricLabel(QPainter& painter, const LyricLabel& label) {
    paintLabelText(painter, label.font, label.colour, label.rect, label.text);
}

std::vector<LyricLabel> applyLyricLook(const LyricLook& look, const QStringList& lines, QSize target) {
    std::vector<LyricLabel> labels;
    LyricLook smaller = look;
    // Four fifths of the size, rounded to the nearest: size 10 gives (40 + 2) / 5 = 8, and the
    // result is never below 1.
    smaller.size = std::max(1, (look.size * 4 + 2) / 5);
    // A line wider than the target between its 10-pixel edges is drawn
    // smaller, then on more lines.
    const int room = target.width() - 2 * 10;
    int height = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Lines after the first use the smaller look. `whole` is the label before fitting.
        const LyricLabel whole = applyLyricLook(i == 0 ? look : smaller, lines[i], target);
        // fitTextToWidth may shrink the font down to smallestFittedSize and break the text into at
        // most kMostWrappedLines parts inside `room`.
        const FittedText fitted = fitTextToWidth(whole.font, whole.size, lines[i], room,
                                                 smallestFittedSize(whole.size), kMostWrappedLines);
        for (const QString& part : fitted.lines) {
            LyricLabel label = whole;
            // A line that fits as it is keeps the label applyLyricLook made. Otherwise each part
            // is measured again and placed across by the look, with its top left for the stacking
            // pass below.
            if (fitted.lines.size() > 1 || fitted.points != whole.size) {
                label.text = part;
                label.size = fitted.points;
                label.font = fitted.font;
                const QSize size = labelSize(label.font, part);
                label.rect = QRect(QPoint(lyricLeft(look.horizontal, size.width(), target.width()), 0), size);
                if (size.width() > 2 * target.width()) keepVisiblePart(&label, target.width());
            }
            labels.push_back(label);
            height += label.rect.height();
        }
    }
    // The block is placed as one label of the summed height, and then each label is stacked under
    // the one before. The vertical place therefore applies to the block, not to each line.
    int top = lyricTop(look.vertical, height, target.height());
    for (LyricLabel& label : labels) {
        label.rect.moveTop(top);
        top += label.rect.height();
    }
    return labels;
}

QRect lyricLabelsRect(const std::vector<LyricLabel>& labels) {
    // Starts from a null rectangle, so no labels give an empty one.
    QRect all;
    for (const LyricLabel& label : labels) all |= label.rect;
    return all;
}

}  // namespace kvm::audio

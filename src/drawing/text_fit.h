#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace kvm::audio {

// A line of text made to fit a width: the size it is drawn at and the lines
// it is drawn on.
struct FittedText {
    int points = 0;
    QFont font;
    QStringList lines;
};

// Fits `text`, drawn in `font` at `points`, into `width` pixels: a text too
// wide is drawn smaller, down to `smallestPoints` (never larger than it
// was); one still too wide at that size is broken into lines where a line
// may break (between words, around Chinese characters; inside a word only
// when the word alone is too wide), blanks at the breaks dropped. At most
// `maxLines` lines; the last takes all that is left, however wide.
FittedText fitTextToWidth(const QFont& font, int points, const QString& text, int width, int smallestPoints,
                          int maxLines);

// Lines too wide for the picture shrink to no less than this size, three
// quarters of theirs, so that they keep their look, before they are broken.
inline int smallestFittedSize(int points) { return points * 3 / 4 > 0 ? points * 3 / 4 : 1; }

// The width of the widest of these lines in this font (labelSize's width).
int widestLine(const QFont& font, const QStringList& lines);

}  // namespace kvm::audio

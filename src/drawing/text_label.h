#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace kvm::audio {

// Font sizes are stored in points as the windows were laid out at 96 dots
// per inch; drawing uses pixels so the picture does not depend on the
// screen it is made on.
int pixelsForPoints(int points);

// The font of a text label: face, size in points and styles.
QFont labelFont(const QString& face, int points, bool bold, bool italic, bool underline);

// A label that sizes itself to its text: the text's advance and the font's
// line height.
QSize labelSize(const QFont& font, const QString& text);

// A rim around every glyph, drawn over the text's shadow and under the text.
struct TextOutline {
    QColor colour;
    int width = 0;  // pixels beyond the glyph's edge; 0 draws none
};

// The rim that sets text of this colour apart from any picture behind it:
// black around light text, white around dark text (the blue of sung
// karaoke text among them).
QColor outlineColourFor(const QColor& text);
// The rim's width for a font: a sixteenth of its size, at least 2 pixels.
int outlineWidthFor(const QFont& font);
// How far the soft shadow lies to the right of and below the text.
int shadowOffsetFor(const QFont& font);

// Draws the text the way a label does, from its top-left corner, clipped to
// the label's rectangle. With an outline the clip is widened by its width to
// the left, above and below (and by the shadow below), so the rim of the
// first glyph and of the line's top and bottom stays whole; the right edge
// stays where the rectangle ends, as a karaoke line's sung part stops there.
void paintLabelText(QPainter& painter, const QFont& font, const QColor& colour, const QRect& rect,
                    const QString& text, const TextOutline& outline = {});

}  // namespace kvm::audio

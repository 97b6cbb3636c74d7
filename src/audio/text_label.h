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

// Draws the text the way a label does, from its top-left corner, clipped to
// the label's rectangle.
void paintLabelText(QPainter& painter, const QFont& font, const QColor& colour, const QRect& rect,
                    const QString& text);

}  // namespace kvm::audio

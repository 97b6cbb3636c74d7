#include "audio/text_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace kvm::audio {

int pixelsForPoints(int points) {
    // Rounded like the platform's MulDiv(points, 96, 72).
    const long long p = static_cast<long long>(points) * 96;
    return int(p >= 0 ? (p + 36) / 72 : -((-p + 36) / 72));
}

QFont labelFont(const QString& face, int points, bool bold, bool italic, bool underline) {
    QFont font(face);
    font.setPixelSize(std::max(1, pixelsForPoints(points)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QSize labelSize(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    // Italic glyphs lean past their advance; the label is wide enough to
    // keep the last one whole.
    const int inked = text.isEmpty() ? 0 : metrics.boundingRect(text).right() + 1;
    return QSize(std::max(metrics.horizontalAdvance(text), inked), metrics.height());
}

void paintLabelText(QPainter& painter, const QFont& font, const QColor& colour, const QRect& rect,
                    const QString& text) {
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPoint(rect.left(), rect.top() + QFontMetrics(font).ascent()), text);
    painter.restore();
}

}  // namespace kvm::audio

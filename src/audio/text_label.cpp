#include "audio/text_label.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kvm::audio {

namespace {

// Whether the face the font resolves to has a bold style of its own. Without
// one, bold is made up by thickening the glyphs, which Qt does only for
// glyphs small enough to be cached; large lyric lines would lose it.
bool hasBoldStyle(const QFont& font) {
    static QHash<QString, bool> known;
    const QString family = QFontInfo(font).family();
    const auto found = known.constFind(family);
    if (found != known.constEnd()) return *found;
    bool bold = false;
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) >= QFont::DemiBold) bold = true;
    known.insert(family, bold);
    return bold;
}

}  // namespace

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
    const QPoint origin(rect.left(), rect.top() + QFontMetrics(font).ascent());
    // A soft shadow keeps light lines readable over light photos.
    const int offset = std::max(1, font.pixelSize() / 24);
    QPainterPath shadow;
    shadow.addText(origin + QPoint(offset, offset), font, text);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shadow, QColor(0, 0, 0, 150));
    if (font.bold() && !hasBoldStyle(font)) {
        // Thickened outlines at every size: 1/24 of the size, as the font
        // engine thickens the small ones.
        QFont regular = font;
        regular.setBold(false);
        QPainterPath outline;
        outline.addText(origin, regular, text);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline, colour);
        painter.strokePath(outline, QPen(colour, font.pixelSize() / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(origin, text);
    }
    painter.restore();
}

}  // namespace kvm::audio

#include "drawing/text_label.h"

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

// Lines that fit are drawn whole, shaped as one run.
constexpr int kTrimmedFrom = 256;

// The part of a long line whose glyphs can reach what the painter shows,
// with `origin` moved to where that part starts. Turning every glyph of a
// line of many thousand characters into outlines would cost gigabytes for
// the few hundred the picture can hold.
QString visiblePart(const QPainter& painter, const QFont& font, const QRect& clip, int reach, const QString& text,
                    QPoint* origin) {
    if (text.size() < kTrimmedFrom || !painter.device()) return text;
    const QPaintDevice* device = painter.device();
    const QRectF shown = painter.worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height())) &
                         QRectF(clip);
    // Italic glyphs lean past their advance by up to about their size.
    const qreal margin = reach + font.pixelSize();
    const qreal from = shown.left() - margin, to = shown.right() + margin;
    const QFontMetricsF metrics(font);
    qreal x = origin->x();
    qsizetype first = -1;
    qreal firstX = x;
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qreal advance = metrics.horizontalAdvance(text.mid(i, length));
        if (first < 0 && x + advance >= from) {
            first = i;
            firstX = x;
        }
        if (x > to) {
            end = i;
            break;
        }
        x += advance;
        i += length;
    }
    if (first < 0 || shown.isEmpty()) return QString();
    origin->setX(qRound(firstX));
    return text.mid(first, end - first);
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

QColor outlineColourFor(const QColor& text) {
    // Rec. 601 luma: pure blue is dark (29), white light (255).
    const int luma = (299 * text.red() + 587 * text.green() + 114 * text.blue()) / 1000;
    return luma >= 128 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

int outlineWidthFor(const QFont& font) { return std::max(2, (font.pixelSize() + 8) / 16); }

int shadowOffsetFor(const QFont& font) { return std::max(1, font.pixelSize() / 24); }

void paintLabelText(QPainter& painter, const QFont& font, const QColor& colour, const QRect& rect,
                    const QString& text, const TextOutline& outline) {
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
    const int rim = std::max(0, outline.width);
    const int offset = shadowOffsetFor(font);
    painter.save();
    const QRect clip = rim > 0 ? rect.adjusted(-rim, -rim, 0, rim + offset) : rect;
    painter.setClipRect(clip, Qt::IntersectClip);
    QPoint origin(rect.left(), rect.top() + QFontMetrics(font).ascent());
    const QString drawn = visiblePart(painter, font, clip, rim + offset, text, &origin);
    if (drawn.isEmpty()) {
        painter.restore();
        return;
    }
    const bool thickened = font.bold() && !hasBoldStyle(font);
    // Thickened outlines at every size: 1/24 of the size, as the font engine
    // thickens the small ones.
    const qreal thickening = thickened ? font.pixelSize() / 24.0 : 0.0;
    QFont shape = font;
    if (thickened) shape.setBold(false);
    QPainterPath glyphs;
    glyphs.addText(origin, shape, drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow keeps light lines readable over light photos. With a rim
    // the shadow is the rimmed glyph's, so it still shows beyond the rim.
    const QColor shadowColour(0, 0, 0, 150);
    const QPen rimPen(Qt::black, 2.0 * rim + thickening, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (rim > 0) {
        painter.save();
        painter.translate(offset, offset);
        QPen pen = rimPen;
        pen.setColor(shadowColour);
        painter.fillPath(glyphs, shadowColour);
        painter.strokePath(glyphs, pen);
        painter.restore();
        pen.setColor(outline.colour);
        painter.strokePath(glyphs, pen);
    } else {
        QPainterPath shadow;
        shadow.addText(origin + QPoint(offset, offset), font, drawn);
        painter.fillPath(shadow, shadowColour);
    }
    if (thickened) {
        painter.fillPath(glyphs, colour);
        painter.strokePath(glyphs, QPen(colour, thickening, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(origin, drawn);
    }
    painter.restore();
}

}  // namespace kvm::audio

#include "photos/tile_name.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace kvm {

namespace {

constexpr int kEdge = 3;     // between the band and the tile's edges
constexpr int kPadding = 2;  // between the band and the text above and below
constexpr int kSide = 4;     // between the band's ends and the text

QFont nameFont() {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    return f;
}

}  // namespace

TileNamePlace tileNamePlace(QSize tile, int textWidth, int ascent, int descent) {
    TileNamePlace place;
    const int bandHeight = ascent + descent + 2 * kPadding;
    const int bandBottom = tile.height() - kEdge;  // first row below the band
    const int room = std::max(0, tile.width() - 2 * kEdge - 2 * kSide);
    place.textWidth = std::min(textWidth, room);
    // The band hugs the name, centred like it.
    const int bandWidth = place.textWidth + 2 * kSide;
    const int left = (tile.width() - bandWidth) / 2;
    place.band = QRect(left, bandBottom - bandHeight, bandWidth, bandHeight);
    place.baseline = QPoint(left + kSide, bandBottom - kPadding - descent);
    return place;
}

void drawTileName(QPainter& p, QSize tile, const QString& name) {
    const QFont font = nameFont();
    const QFontMetrics fm(font);
    const int room = std::max(0, tile.width() - 2 * kEdge - 2 * kSide);
    const QString shown = fm.horizontalAdvance(name) > room ? fm.elidedText(name, Qt::ElideRight, room) : name;
    const TileNamePlace place = tileNamePlace(tile, fm.horizontalAdvance(shown), fm.ascent(), fm.descent());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(QRectF(place.band), 3, 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(place.baseline, shown);
    p.restore();
}

}  // namespace kvm

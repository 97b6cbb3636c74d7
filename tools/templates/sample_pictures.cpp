/*
 * Paints a placeholder photo from a size and a seed: a vertical gradient sky whose hue comes from
 * the seed, a pale sun, three hill bands, and the seed number printed in the bottom-right corner
 * so a render can be matched to its slot.
 */
#include "sample_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kvm::templates {

QImage samplePhoto(QSize size, int seed) {
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: seed 2 gives hue 134, and the lower sky stop uses 174.
    const int hue = (seed * 67) % 360;
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 255));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 200));
    const double r = std::min(size.width(), size.height()) * 0.12;
    // The sun moves from 25 % to 65 % of the width as seed % 5 changes.
    p.drawEllipse(QPointF(size.width() * (0.25 + 0.1 * (seed % 5)), size.height() * 0.3), r, r);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        // The bands sit at 55 %, 69 % and 83 % of the height, and each lower band is darker.
        const double base = size.height() * (0.55 + 0.14 * layer);
        hills.moveTo(0, size.height());
        // Steps are width / 60 pixels, but never less than 4.
        for (int x = 0; x <= size.width(); x += std::max(4, size.width() / 60))
            hills.lineTo(x, base - size.height() * 0.08 * std::sin(x * (0.004 + 0.002 * layer) + seed + layer));
        hills.lineTo(size.width(), size.height());
        hills.closeSubpath();
        p.setBrush(QColor::fromHsv((hue + 120 + layer * 20) % 360, 110 + layer * 40, 170 - layer * 45));
        p.drawPath(hills);
    }
    p.setPen(QColor(255, 255, 255, 200));
    QFont f;
    f.setPixelSize(std::max(12, size.height() / 8));
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect().adjusted(0, 0, -size.width() / 20, -size.height() / 20), Qt::AlignRight | Qt::AlignBottom,
               QString::number(seed));
    return img;
}

}  // namespace kvm::templates

/*
 * Integer geometry of the manual crop frame and its view. largestFrame sets the biggest frame of
 * the slot's proportions; frameAround, frameScale and automaticFrame build on it. frameAround and
 * automaticFrame end in movedFrame, which keeps a frame inside the photo. fitPhoto and the to*
 * functions convert between view and photo pixels, and frameText and parseFrameText hold frames as
 * row text.
 */
#include "photos/crop_frame.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kvm::photos {

namespace {

// a * b / c rounded to the nearest integer, in 64 bits.
long long mulDivRound(long long a, long long b, long long c) { return (2 * a * b + c) / (2 * c); }

bool usable(QSize s) { return s.width() > 0 && s.height() > 0; }

}  // namespace

QSize largestFrame(QSize photo, QSize aspect) {
    if (!usable(photo) || !usable(aspect)) return {};
    // Proportions are compared by cross-multiplying in 64 bits: photo 4000x3000 with aspect 16x9
    // fails 36000 >= 48000, so the width stays and the height is 2250.
    const long long w = photo.width(), h = photo.height(), aw = aspect.width(), ah = aspect.height();
    // The photo is at least as wide as the aspect: the full height is used.
    if (w * ah >= h * aw) return QSize(int(std::max(1LL, h * aw / ah)), int(h));
    return QSize(int(w), int(std::max(1LL, w * ah / aw)));
}

QRect frameAround(QSize photo, QSize aspect, double scale, QPointF centre) {
    const QSize largest = largestFrame(photo, aspect);
    if (largest.isEmpty()) return {};
    // A NaN or infinite scale counts as 1.
    scale = std::clamp(std::isfinite(scale) ? scale : 1.0, kMinFrameScale, 1.0);
    QSize size = largest;
    if (scale < 1.0) {
        // The wider side is scaled and the other follows it, so the
        // proportions stay as close as integers allow.
        const long long aw = aspect.width(), ah = aspect.height();
        if (aw >= ah) {
            // Largest 4000x2250 at scale 0.5, aspect 16x9: width 2000, height 2000*9/16 = 1125.
            const long long w = std::clamp<long long>(std::llround(largest.width() * scale), 1, largest.width());
            size = QSize(int(w), int(std::clamp<long long>(mulDivRound(w, ah, aw), 1, largest.height())));
        } else {
            const long long h = std::clamp<long long>(std::llround(largest.height() * scale), 1, largest.height());
            size = QSize(int(std::clamp<long long>(mulDivRound(h, aw, ah), 1, largest.width())), int(h));
        }
    }
    const int x = int(std::lround(centre.x() - size.width() / 2.0));
    const int y = int(std::lround(centre.y() - size.height() / 2.0));
    return movedFrame(QRect(QPoint(0, 0), size), QPoint(x, y), photo);
}

double frameScale(QRect frame, QSize photo, QSize aspect) {
    const QSize largest = largestFrame(photo, aspect);
    if (largest.isEmpty() || frame.isEmpty()) return 1.0;
    // Measured on the side frameAround scales; an empty frame or photo reads as 1.
    const double s = aspect.width() >= aspect.height() ? double(frame.width()) / largest.width()
                                                        : double(frame.height()) / largest.height();
    return std::clamp(s, kMinFrameScale, 1.0);
}

QRect movedFrame(QRect frame, QPoint delta, QSize photo) {
    // A frame larger than the photo is first cut to its size, so the clamp range 0 to photo minus
    // size never goes negative.
    const int w = std::min(frame.width(), photo.width()), h = std::min(frame.height(), photo.height());
    const long long x = std::clamp<long long>(qint64(frame.x()) + delta.x(), 0, photo.width() - w);
    const long long y = std::clamp<long long>(qint64(frame.y()) + delta.y(), 0, photo.height() - h);
    return QRect(int(x), int(y), w, h);
}

QRect automaticFrame(QSize photo, QSize aspect, QPoint origin, QSize drawn) {
    const QRect corner(QPoint(0, 0), largestFrame(photo, aspect));
    if (origin.isNull() || !usable(drawn) || corner.isEmpty()) return corner;
    // Negating the origin and scaling by photo over drawn gives photo pixels: origin (-100, 0)
    // with a 4000-wide photo drawn 2000 wide puts the frame at x 200.
    const QPoint at(int(mulDivRound(-qint64(origin.x()), photo.width(), drawn.width())),
                    int(mulDivRound(-qint64(origin.y()), photo.height(), drawn.height())));
    return movedFrame(corner, at, photo);
}

bool frameFits(QRect frame, QSize photo, QSize aspect) {
    if (frame.isEmpty() || !usable(photo) || !usable(aspect)) return false;
    if (frame.x() < 0 || frame.y() < 0 || qint64(frame.x()) + frame.width() > photo.width() ||
        qint64(frame.y()) + frame.height() > photo.height())
        return false;
    const long long aw = aspect.width(), ah = aspect.height();
    // One pixel of rounding on the longer aspect side is allowed: aspect 16x9, frame 2001x1125
    // gives |18000 - 18009| = 9, within 16.
    const long long off = std::llabs(qint64(frame.height()) * aw - qint64(frame.width()) * ah);
    return off <= std::max(aw, ah);
}

PhotoView fitPhoto(QSize photo, QSize box) {
    PhotoView v;
    if (!usable(photo) || !usable(box)) return v;
    // The smaller ratio fits the whole photo; leftover space is split evenly on both sides.
    v.scale = std::min(double(box.width()) / photo.width(), double(box.height()) / photo.height());
    const double w = photo.width() * v.scale, h = photo.height() * v.scale;
    v.picture = QRectF((box.width() - w) / 2, (box.height() - h) / 2, w, h);
    return v;
}

QRectF toView(const PhotoView& view, QRect frame) {
    return QRectF(view.picture.x() + frame.x() * view.scale, view.picture.y() + frame.y() * view.scale,
                  frame.width() * view.scale, frame.height() * view.scale);
}

// Floor rather than truncation, so points left of or above the picture give negative pixels.
QPoint toPhoto(const PhotoView& view, QPointF point) {
    return QPoint(int(std::floor((point.x() - view.picture.x()) / view.scale)),
                  int(std::floor((point.y() - view.picture.y()) / view.scale)));
}

QPoint toPhotoDelta(const PhotoView& view, QPointF delta) {
    return QPoint(int(std::lround(delta.x() / view.scale)), int(std::lround(delta.y() / view.scale)));
}

QString frameText(QRect frame) {
    return QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> parseFrameText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const QString& p = parts[i];
        // Digits only, at most nine, so toInt cannot overflow and signs are refused, keeping X and
        // Y non-negative.
        if (p.isEmpty() || p.size() > 9) return std::nullopt;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v[i] = p.toInt();
    }
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

}  // namespace kvm::photos

#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>

namespace kvm::photos {

// The manual crop frame: a rectangle of the slot's proportions (`aspect`,
// the slot picture's size) inside the upright photo, in photo pixels.

// The largest frame of `aspect` proportions that fits the photo.
QSize largestFrame(QSize photo, QSize aspect);

// Frames are scaled between this part of the largest frame and all of it.
constexpr double kMinFrameScale = 0.1;

// A frame `scale` times the largest (clamped to kMinFrameScale ... 1),
// centred on `centre` as far as the photo allows.
QRect frameAround(QSize photo, QSize aspect, double scale, QPointF centre);

// What part of the largest frame `frame` is (its wider side decides).
double frameScale(QRect frame, QSize photo, QSize aspect);

// `frame` moved by `delta`, stopped at the photo's edges.
QRect movedFrame(QRect frame, QPoint delta, QSize photo);

// The largest frame where the automatic crop puts it: the photo, drawn at
// `drawn` size at `origin` on the slot picture, shows this part. At (0, 0)
// (the crop that cuts right and bottom) it is the top-left corner.
QRect automaticFrame(QSize photo, QSize aspect, QPoint origin = {}, QSize drawn = {});

// True when `frame` lies inside the photo and has the slot's proportions
// to within a pixel (integer frames cannot always match exactly).
bool frameFits(QRect frame, QSize photo, QSize aspect);

// How the photo is shown in a view box: scaled to fit, centred.
struct PhotoView {
    QRectF picture;     // where the photo is drawn in the view
    double scale = 1;   // view pixels per photo pixel
};
PhotoView fitPhoto(QSize photo, QSize box);
QRectF toView(const PhotoView& view, QRect frame);
// The photo pixel under a view point (not clamped to the photo).
QPoint toPhoto(const PhotoView& view, QPointF point);
// A movement in the view as a movement in photo pixels.
QPoint toPhotoDelta(const PhotoView& view, QPointF delta);

// The frame as stored in the photo row: "X,Y,W,H".
QString frameText(QRect frame);
// Four decimal integers "X,Y,W,H" with X, Y >= 0 and W, H > 0; nothing else.
std::optional<QRect> parseFrameText(const QString& text);

}  // namespace kvm::photos

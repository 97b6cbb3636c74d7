#pragma once

#include <QColor>
#include <QString>

#include "lottie_builder.h"

namespace kvm::templates {

using lottie::Ease;
using lottie::Layer;
using lottie::Movie;
using lottie::Transform;

constexpr double kW = 1920, kH = 1080;

// Where a layer enters from or leaves to.
enum class Side { Left, Right, Top, Bottom };

// Declares the starting picture (the previous template's last frame) and
// photo slot k (1-based) of w x h; whole-frame slotSizes are 1920 x 1080 boxes.
void declarePictures(Movie& m, const std::vector<QSize>& slotSizes);
QString slotId(int k);

// The starting picture as a full-frame layer, centred.
Layer& startPicture(Movie& m);
// Photo k as a layer centred at `centre`.
Layer& photo(Movie& m, int k, QSize size, QPointF centre = {kW / 2, kH / 2});

// Ways the starting picture leaves, over frames [t0, t1]. Add it above the
// incoming photos.
void fadeOut(Layer& l, double t0, double t1, double zoomTo = 100);
void slideOut(Layer& l, Side side, double t0, double t1);
void spinAway(Layer& l, double t0, double t1, double turns);
void shrinkTo(Layer& l, QPointF corner, double t0, double t1);
void flipOutX(Layer& l, double t0, double t1);
// Two halves of the starting picture sliding apart like doors.
void doors(Movie& m, bool vertical, double t0, double t1);

// Slow zoom ("Ken Burns") of a whole-frame photo over [t0, t1].
Transform kenBurns(QPointF from, QPointF to, double zoomFrom, double zoomTo, double t0, double t1);

// A photo in a white frame with a soft shadow, as one group. Returns the
// group's null layer so the caller can move it.
Layer& framedPhoto(Movie& m, int k, QSize size, double border = 18, const QColor& frame = Qt::white);
// A photo with a thicker bottom border, like an instant print.
Layer& instantPrint(Movie& m, int k, QSize size);

// A backdrop: a solid colour with large soft circles drifting across it.
void backdrop(Movie& m, const QColor& base, const QColor& glow, int seed);

// A regular polygon close enough to a circle for masks.
lottie::Path circlePath(QPointF centre, double radius, int sides = 48);

}  // namespace kvm::templates

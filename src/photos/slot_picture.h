#pragma once

#include <QImage>

#include "photos/crop_geometry.h"

namespace kvm::photos {

// The slot picture `plan` describes, drawn from the upright photo decoded at
// any size of the same proportions: the photo at plan.drawn size at plan.origin
// on a black canvas of plan.canvas size. Only the part the canvas shows is
// computed, so a photo that covers its slot many times over costs no more
// memory than the canvas.
QImage drawSlotPicture(const QImage& upright, const CropPlan& plan);

}  // namespace kvm::photos

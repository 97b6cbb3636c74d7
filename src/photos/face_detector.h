#pragma once

#include <QImage>
#include <QRect>
#include <vector>

namespace kvm::photos {

// Frontal faces in `picture`, as boxes in its pixels. The search scans the
// picture at several scales and finds faces from about 80 pixels across
// (40 with `upsample`, at four times the cost). Safe to call from several
// threads at once: each thread keeps its own detector.
std::vector<QRect> detectFaces(const QImage& picture, bool upsample = false);

}  // namespace kvm::photos

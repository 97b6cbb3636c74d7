#pragma once

#include <QPoint>
#include <vector>

namespace kvm::panels {

// How close (exclusive, on both axes) a released tile's top-left must come to
// another tile's top-left for the two to change places.
constexpr int kSwapReach = 50;

// Index of the first other tile whose top-left lies strictly within 50 px on
// both axes of the dragged tile's top-left, or -1. `tileTopLefts` holds every
// tile's resting position (the dragged one's included, and ignored);
// `draggedTopLeft` is where the dragged tile was released.
int swapPartner(const std::vector<QPoint>& tileTopLefts, int dragged, QPoint draggedTopLeft);

}  // namespace kvm::panels

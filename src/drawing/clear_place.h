#pragma once

#include <QRect>
#include <vector>

namespace kvm {

// Where a box goes so that it keeps `gap` pixels above and below every
// rectangle in `taken` it would otherwise run into: where it is when it
// meets none; else the nearest place straight above or below one of them
// that lies inside `frame` and meets none; where it is when there is no
// such place. Sideways the box never moves, so a box that shares no
// columns with a rectangle keeps its place beside it.
QRect placeClearOf(const QRect& box, const std::vector<QRect>& taken, const QRect& frame, int gap);

}  // namespace kvm

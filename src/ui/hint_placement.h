#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kvm {

// Where a hint window goes for the cursor at `cursor`: 20 pixels left of it
// and 10 below.
//
// The text hint (`TForm30`) is kept on `screen`: a window that would start
// left of or above the screen moves to 8 pixels inside; one that would pass
// the right edge ends 5 pixels before it; one that would pass the bottom edge
// flips above the cursor (its bottom 12 pixels above the usual top). The
// checks run in that order, so a window larger than the screen may still
// stick out. The item hints (`TForm31`-`TForm33`) follow the cursor without
// limits.
QPoint textHintPosition(QPoint cursor, QSize window, const QRect& screen);
QPoint itemHintPosition(QPoint cursor);

}  // namespace kvm

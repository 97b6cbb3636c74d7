#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace kvm::photos {

// Where the automatic crop's window goes on the scaled photo: the window
// keeps its size (the slot's) and moves only along the axes on which the
// picture is larger than it. Pure functions of numbers.

// Room kept above a face, in face heights, so hair and forehead stay; and
// beside it, so the ears do.
constexpr double kFaceHeadroom = 0.6;
constexpr double kFaceSideRoom = 0.2;

// A detection with more boxes than this, or a box that lies largely outside
// the picture, is taken for a pattern, not for people.
constexpr int kMaxFaces = 40;
bool plausibleFaces(QSize picture, const std::vector<QRect>& faces);

// The top-left corner of a `window` on a `picture` (both axes no smaller
// than the window's) that keeps as many of `faces` (boxes in picture pixels)
// as it can, the larger and the more central weighing more, cuts as few as
// it can, and centres the faces it keeps. With no faces, the centre.
QPoint placeOnFaces(QSize picture, QSize window, const std::vector<QRect>& faces);

// The start of a window of `window` samples on a line of `interest` samples
// (how much detail each line of the picture holds) that holds the most of
// it, its middle counting more than its edges, with a pull towards the
// middle of the line. With no detail anywhere, the middle.
int placeOnInterest(const std::vector<double>& interest, int window);

}  // namespace kvm::photos

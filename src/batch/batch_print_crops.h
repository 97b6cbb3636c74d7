#pragma once

#include <cstdio>

#include "photos/crop_geometry.h"

namespace kvm {
class Board;
}

namespace kvm::batch {

// --print-crops: one tab-separated line per photo row: the row number, the
// photo's path, the slot picture's size "WxH", the part of the photo it
// shows "X,Y,W,H" in upright photo pixels, and "manual" for a crop chosen by
// hand or "auto" for the automatic one. 1 when a photo could not be read
// (reported on `err`; its line shows "-" for the frame), else 0.
int printCrops(const Board& main, const photos::CropSettings& settings, std::FILE* out, std::FILE* err);

}  // namespace kvm::batch

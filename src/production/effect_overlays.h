#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "drawing/frame_overlay.h"

namespace kvm {

class Board;
class WorkPaths;

// One overlay per row of the main window's text-effect table
// (`ListView_Label`), in row order; none when it has no rows. The motion
// step comes from the production window's board.
std::vector<std::unique_ptr<FrameOverlay>> makeTextEffectOverlays(Board& main, Board& production,
                                                                  QStringList* problems);

// One overlay per row of the picture-effect table (`ListView_Image`), in
// row order, playing the effect frames of the program folder.
std::vector<std::unique_ptr<FrameOverlay>> makePictureEffectOverlays(Board& main, Board& production,
                                                                     const WorkPaths& paths, QStringList* problems);

}  // namespace kvm

#pragma once

#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "drawing/frame_overlay.h"

namespace kvm {

class Board;
class WorkPaths;

// The parts of the frame lyric and karaoke lines take at the moment.
using LyricAreas = std::function<std::vector<QRect>()>;

// One overlay per row of the main window's text-effect table
// (`ListView_Label`), in row order; none when it has no rows. The motion
// step comes from the production window's board. A caption that meets the
// areas `lyrics` names when it is drawn is drawn on the nearest row clear of
// them; one that does not move sideways and is wider than the frame is
// drawn smaller, then on up to three lines.
std::vector<std::unique_ptr<FrameOverlay>> makeTextEffectOverlays(Board& main, Board& production,
                                                                  QStringList* problems,
                                                                  const LyricAreas& lyrics = {});

// One overlay per row of the picture-effect table (`ListView_Image`), in
// row order, playing the effect frames of the program folder.
std::vector<std::unique_ptr<FrameOverlay>> makePictureEffectOverlays(Board& main, Board& production,
                                                                     const WorkPaths& paths, QStringList* problems);

}  // namespace kvm

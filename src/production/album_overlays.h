#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "drawing/frame_overlay.h"

namespace kvm {

class Board;
class WorkPaths;

// Everything drawn over the frames of one production, in drawing order: the
// karaoke and lyric lines, then the text effects, then the picture effects.
// Problems reading the files behind them are added to `problems`.
std::vector<std::unique_ptr<FrameOverlay>> makeAlbumOverlays(Board& main, Board& production, const WorkPaths& paths,
                                                             const QString& lyricType, QStringList* problems);

}  // namespace kvm

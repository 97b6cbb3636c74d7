#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "drawing/frame_overlay.h"

namespace kvm {

class Board;

// The lyric and karaoke overlays of one production, in drawing order (the
// karaoke lines first, the LRC line over them): karaoke lines when the album
// has songs and karaoke files and `lyricType` allows them, the LRC line when
// it has songs and lyrics and the lyric type allows it. Every lyric and
// karaoke file is read here; a file that cannot be opened, and karaoke lines
// that cannot be read, each add a message to `problems` (the song then plays
// without those lines). Resets the lyric and karaoke fields of the
// production window's board.
std::vector<std::unique_ptr<FrameOverlay>> makeLyricOverlays(Board& main, Board& production, const QString& lyricType,
                                                             QStringList* problems);

}  // namespace kvm

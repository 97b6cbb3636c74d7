#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "lyrics/lrc_reader.h"

namespace kvm::audio {

// The lines a lyric shows from one moment on: every line stamped with the
// same time (a line and its translation), in file order. No lines is a break
// in the singing, when nothing shows.
struct LrcCue {
    long long ms = 0;
    QStringList lines;
};

// A lyric as it plays: its cues by time, the file's offset already applied.
struct LrcTimeline {
    std::vector<LrcCue> cues;
    long long offsetMs = 0;  // as the file's [offset:N] gives it
};

// Builds the cues from the timed rows. As LRC players do, a positive offset
// shows every line that many milliseconds earlier (never before the start).
LrcTimeline lrcTimeline(const LrcTable& table);

// The lines showing at `ms` into the song: the cue at or before it; none
// before the first line.
QStringList lrcLinesAt(const LrcTimeline& timeline, long long ms);

}  // namespace kvm::audio

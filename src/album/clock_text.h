#pragma once

#include <QString>

namespace kvm::audio {

// The album runs at 25 frames per second whatever the TV system.
constexpr int kFramesPerSecond = 25;

// A number with a leading "0" below 10; larger numbers keep all their digits.
QString twoDigits(long long value);

// "mm:ss" of a frame count: whole seconds (truncated), minutes modulo 60, so
// one hour of frames reads "00:00" again. Counts before the start (the
// karaoke clock begins at -24 for later songs) read "00:00". Every clock,
// start time and lyric key is compared as this text.
QString clockText(long long frames);

// The moment, in milliseconds from the song's start, of the frame a clock
// has counted `frames` for: a frame is drawn with what the steps before it
// left, so a song's first frame is drawn at a count of 0 and a count of n
// shows n frames (n x 40 ms) into the song. A count below 0 (a karaoke
// clock that starts late) is a moment before the start.
constexpr long long frameMilliseconds(long long frames) { return frames * 1000 / kFramesPerSecond; }

}  // namespace kvm::audio

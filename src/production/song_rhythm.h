#pragma once

#include <QString>
#include <vector>

namespace kvm {

// How long a song lasts and where its beats fall, in seconds from its start.
struct SongRhythm {
    bool readable = false;
    double seconds = 0;
    std::vector<double> beats;  // empty: no beat could be heard
};

// Decodes the song (FFmpeg) and tracks its beats (aubio) once per song
// content: the result is kept in `cacheFolder` under a hash of the file,
// so a renamed or copied song is not tracked again. Silence and music too
// loose to follow give no beats.
SongRhythm songRhythmOf(const QString& path, const QString& cacheFolder);

// Where the program keeps what it worked out once (the user's cache).
QString rhythmCacheFolder();

}  // namespace kvm

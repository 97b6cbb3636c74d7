/*
 * Decides from row counts and the stored lyric-type choice whether to ask the user and which lyric
 * kinds are drawn.
 */
#include "album/lyric_type.h"

namespace kvm::audio {

bool asksLyricType(int musicRows, int karaokeRows) { return musicRows > 0 && karaokeRows > 0; }

bool drawsKaraoke(int musicRows, int karaokeRows, const QString& choice) {
    return musicRows > 0 && karaokeRows > 0 && (choice == kUseKaraoke || choice == kUseBoth);
}

// With no karaoke rows the choice is ignored, so LRC lines are drawn even when it says karaoke
// only.
bool drawsLrc(int musicRows, int lyricRows, int karaokeRows, const QString& choice) {
    return musicRows > 0 && lyricRows > 0 && (karaokeRows == 0 || choice == kUseLrc || choice == kUseBoth);
}

}  // namespace kvm::audio

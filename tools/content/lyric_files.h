#pragma once

#include <QString>

#include "song_score.h"

namespace kvm::content {

// LRC: the four tags, then one line per sung line; a line sung more than
// once carries all its time stamps.
QString lrcText(const Score& score);
// KSC: one "karaoke.add" line per sung line in time order, with the
// duration of every unit; words of several letters are bracketed.
QString kscText(const Score& score);

}  // namespace kvm::content

#pragma once

#include <QFont>
#include <functional>
#include <vector>

#include "lyrics/chinese_script.h"
#include "lyrics/ksc_reader.h"

namespace kvm::audio {

// Karaoke lines made to fit a display line `room` pixels wide, each with
// the size it is drawn at: a line too wide in `font` is drawn smaller, down
// to smallestFittedSize; one still too wide is cut between its units into
// lines that fit, one after the other, each timed by its own units (a part
// starts when its first unit is sung). Display lines alternate again over
// the result.
struct FittedKaraokeLines {
    std::vector<KscLine> lines;
    std::vector<QFont> fonts;  // one per line
};
FittedKaraokeLines fitKaraokeLines(const std::vector<KscLine>& lines, const QFont& font, int points, int room,
                                   ChineseScript script);

}  // namespace kvm::audio

#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace kvm {
class Board;
}

namespace kvm::audio {

// The captions and texts of the hint a music or lyric tile shows while the
// pointer rests on it: name, type in upper case, (music) length, binding
// state, the bound item's name or "无", and the 1-based row number.
using HintLines = std::vector<std::pair<QString, QString>>;
HintLines musicHint(const Board& main, int row);
HintLines lyricHint(const Board& main, int row);

}  // namespace kvm::audio

#pragma once

#include <QString>
#include <optional>

namespace kvm {

class Board;

// What the information column shows about the album, read from the main
// board. A settings field holding an unknown text yields no value, so the
// label keeps its last text.
struct SettingsSummary {
    int photos = 0;
    int music = 0;
    int lyrics = 0;
    int textEffects = 0;
    int pictureEffects = 0;
    std::optional<QString> quality;   // "一般画质" / "高清画质"
    std::optional<QString> tvSystem;  // "PAL制式" / "NTSC制式"
    std::optional<QString> length;    // "相片为准"
};

SettingsSummary summarizeSettings(const Board& main);

}  // namespace kvm

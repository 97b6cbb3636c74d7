#pragma once

#include <QString>

namespace kvm {
class WorkPaths;
}

namespace kvm::audio {

enum class TileKind { Music, Lyric };

// Tiles of the music and lyric areas are this wide (and high).
constexpr int kMediaTileWidth = 150;

// "smxcwjj/tp_wj/tp_slt_2/tp_slt_2_" + n (music) or ".../tp_slt_3/tp_slt_3_" + n
// (lyrics), without extension.
QString tileBaseName(TileKind kind, int number);

// Composes the tiles of one import. The stock background and overlay are
// expanded from their packages once, when the maker starts, and deleted
// when it goes.
class MediaTileMaker {
public:
    MediaTileMaker(const WorkPaths& paths, TileKind kind);
    ~MediaTileMaker();
    MediaTileMaker(const MediaTileMaker&) = delete;
    MediaTileMaker& operator=(const MediaTileMaker&) = delete;

    // Why the stock pictures could not be expanded; empty when they were.
    // Tiles are still made then, on a plain background of the tile's size.
    const QString& stockProblem() const { return stockProblem_; }

    // Background, overlay over all of it, the name on its band at the foot
    // (photos/tile_name.h); saved as the tile of row `number` (1-based).
    bool compose(int number, const QString& name) const;

private:
    const WorkPaths& paths_;
    TileKind kind_;
    QString background_;
    QString overlay_;
    QString stockProblem_;
};

}  // namespace kvm::audio

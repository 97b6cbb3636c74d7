#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "lyrics/karaoke_overlay.h"
#include "lyrics/karaoke_song.h"

class QPainter;

namespace kvm {
class Board;
}

namespace kvm::audio {

// The karaoke window's preview: the album's own karaoke overlay on the
// 800 x 450 panel, stepped frame by frame up to the playing song's
// position, so the lines appear, colour in and leave exactly as they do in
// the video.
class KaraokePreview {
public:
    // Fills the window's line table, key lists and unit grids on `board`.
    explicit KaraokePreview(Board& board);
    ~KaraokePreview();

    // Reads karaoke-table row `row`. False, with the reader's message, when
    // the file cannot be read (nothing is loaded then); lines the reader
    // skipped are named in `skipped`.
    bool load(const QStringList& row, QString* error, QString* skipped);
    void unload();
    bool loaded() const { return !songs_.empty(); }

    // Empties both display lines and puts the clock back to the start.
    void restart();
    // Steps the lines to the song position (milliseconds); going back
    // starts again from the beginning.
    void advanceTo(long long positionMs);

    void paint(QPainter& painter);
    // The overlay showing the lines; null when nothing is loaded.
    const KaraokeOverlay* overlay() const { return overlay_.get(); }

private:
    Board& board_;
    std::vector<KaraokeSong> songs_;  // the loaded row as the only song
    std::unique_ptr<KaraokeOverlay> overlay_;
};

}  // namespace kvm::audio

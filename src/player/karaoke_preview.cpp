#include "player/karaoke_preview.h"

#include <QFontMetrics>
#include <QPainter>
#include <climits>

#include "album/clock_text.h"
#include "lyrics/ksc_tables.h"
#include "core/board.h"

namespace kvm::audio {

namespace {

// The preview's song never ends by its frame count: the player says when
// the song is over.
constexpr int kEndlessFrames = INT_MAX / 2;
// The frame count is a number cell of the music table.
constexpr int kMusicFramesColumn = 5;

}  // namespace

KaraokePreview::KaraokePreview(Board& board) : board_(board) {}

KaraokePreview::~KaraokePreview() = default;

bool KaraokePreview::load(const QStringList& row, QString* error, QString* skipped) {
    unload();
    // The album reads its songs' karaoke rows this way; reading the row as
    // the only song of a one-song album gives the preview the same font,
    // colours and unit widths as the video, scaled to the panel.
    Table music;
    QStringList musicRow(kMusicFramesColumn + 1);
    musicRow[0] = QStringLiteral("1");
    musicRow[kMusicFramesColumn] = QString::number(kEndlessFrames);
    music.addRow(musicRow);
    Table karaoke;
    karaoke.addRow(row);
    QStringList problems;
    std::vector<KaraokeSong> songs = readKaraokeSongs(music, karaoke, kKaraokePanelWidth, &problems);
    if (songs.empty() || songs.front().file.lines.empty()) {
        if (error) *error = problems.isEmpty() ? QString() : problems.first();
        return false;
    }
    if (skipped) *skipped = problems.join(QLatin1Char('\n'));
    songs_ = std::move(songs);
    const QFontMetrics metrics(songs_.front().style.font);
    fillKscUnitGrids(board_, songs_.front().file,
                     [&metrics](const QString& unit) { return metrics.horizontalAdvance(unit); }, 1000);
    restart();
    return true;
}

void KaraokePreview::unload() {
    overlay_.reset();
    songs_.clear();
    fillKscLineTable(board_, KscFile{});
    for (const QString& grid : {kKscFramesGrid, kKscDurationGrid, kKscUnitTextGrid, kKscXEndGrid, kKscTicksGrid})
        board_.table(grid).clear();
}

void KaraokePreview::restart() {
    if (songs_.empty()) {
        overlay_.reset();
        return;
    }
    overlay_ = std::make_unique<KaraokeOverlay>(board_, songs_, QSize(kKaraokePanelWidth, kKaraokePanelHeight));
}

void KaraokePreview::advanceTo(long long positionMs) {
    if (songs_.empty()) return;
    const long long target = std::max(0LL, positionMs) * kFramesPerSecond / 1000;
    if (!overlay_ || target < overlay_->songFrames()) restart();
    while (overlay_->songFrames() < target) {
        const int before = overlay_->songFrames();
        overlay_->step(0);
        if (overlay_->songFrames() == before) break;  // past the song: the clock stands
    }
}

void KaraokePreview::paint(QPainter& painter) {
    if (overlay_) overlay_->paint(painter);
}

}  // namespace kvm::audio

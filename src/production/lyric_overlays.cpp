/*
 * Builds the lyric overlays of one production from the main board's music, LRC and karaoke tables,
 * after resetting the lyric fields on the production board. Row counts of those tables, together
 * with the chosen lyric type, decide which overlays are made. When a karaoke overlay is made it is
 * added first. The LRC overlay is then told the karaoke area, so the two never overlap. The
 * returned vector owns both overlays.
 */
#include "production/lyric_overlays.h"

#include "core/board.h"
#include "lyrics/lyric_look.h"
#include "album/lyric_type.h"
#include "production/frame_renderer.h"
#include "lyrics/karaoke_overlay.h"
#include "lyrics/lyric_overlay.h"

namespace kvm {

namespace {

const QString kMusicTable = QStringLiteral("ListView_daoru_yinyue");
const QString kLyricTable = QStringLiteral("ListView_daoru_LRC");
const QString kKaraokeTable = QStringLiteral("suiListView_ksc");

// findTable is used so that an absent table counts as empty.
int rowsOf(const Board& board, const QString& table) {
    const Table* t = board.findTable(table);
    return t ? t->count() : 0;
}

// Puts the lyric and karaoke fields at their starting values and empties the timed lyric table, so
// nothing carries over from an earlier production.
void resetFields(Board& production) {
    production.setText(QStringLiteral("Edit_lrc_kaiguan"), QStringLiteral("tingzhi"));
    production.setText(QStringLiteral("Edit_shijian_lrc_num"), QStringLiteral("0"));
    production.setText(QStringLiteral("Edit_shijian_lrc"), QStringLiteral("0"));
    production.setText(QStringLiteral("Edit_shijian_lrc_0"), QString());
    production.setText(QStringLiteral("Edit_ksc_xuhao_leijia"), QStringLiteral("1"));
    production.setText(QStringLiteral("Edit_ksc_zhen_leijia"), QStringLiteral("0"));
    production.setText(QStringLiteral("Edit_ksc_shijian"), QStringLiteral("00:00"));
    production.table(audio::kTimedLyricTable).clear();
}

}  // namespace

std::vector<std::unique_ptr<FrameOverlay>> makeLyricOverlays(Board& main, Board& production, const QString& lyricType,
                                                             QStringList* problems) {
    resetFields(production);
    std::vector<std::unique_ptr<FrameOverlay>> overlays;
    const int music = rowsOf(main, kMusicTable);
    const int lyrics = rowsOf(main, kLyricTable);
    const int karaoke = rowsOf(main, kKaraokeTable);
    const QSize frame(FrameRenderer::kWidth, FrameRenderer::kHeight);
    // Still valid after the move below: moving the unique_ptr into the vector does not move the
    // overlay itself.
    KaraokeOverlay* karaokeLines = nullptr;
    if (audio::drawsKaraoke(music, karaoke, lyricType)) {
        auto made = std::make_unique<KaraokeOverlay>(
            production, readKaraokeSongs(main.table(kMusicTable), main.table(kKaraokeTable), frame.width(), problems),
            frame);
        karaokeLines = made.get();
        overlays.push_back(std::move(made));
    }
    if (audio::drawsLrc(music, lyrics, karaoke, lyricType)) {
        auto made = std::make_unique<LyricOverlay>(
            main, production, LyricOverlay::readSongs(main.table(kMusicTable), main.table(kLyricTable), problems));
        // The karaoke lines stay up after their last song, so the LRC line
        // keeps clear of them for the whole album.
        if (karaokeLines) made->keepClearOf(karaokeLines->area());
        overlays.push_back(std::move(made));
    }
    return overlays;
}

}  // namespace kvm

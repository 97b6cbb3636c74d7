/*
 * Builds the caption and text pairs of a tile's hint from one row of the main board's music or
 * lyric table. When the table is missing or the row is outside 0 to count-1, the result is an
 * empty list.
 */
#include "audio/media_hints.h"

#include "core/board.h"
#include "audio/media_lists.h"

namespace kvm::audio {

namespace {

// A cell holding kNoValue shows as 无, so an unbound item shows no partner's name.
QString orNone(const QString& text) { return text == kNoValue ? QStringLiteral("无") : text; }

}  // namespace

HintLines musicHint(const Board& main, int row) {
    const Table* music = main.findTable(kMusicTable);
    if (!music || row < 0 || row >= music->count()) return {};
    // A row is bound when its token cell holds anything other than kNoValue. The shown number is
    // row + 1, so row 0 reads as 1.
    const bool bound = music->cell(row, kMusicToken) != kNoValue;
    return {{QStringLiteral("音乐名称："), music->cell(row, kMusicName)},
            {QStringLiteral("音乐类型："), music->cell(row, kMusicType).toUpper()},
            {QStringLiteral("音乐时长："), music->cell(row, kMusicTime)},
            {QStringLiteral("绑定状态："), bound ? QStringLiteral("已绑定歌词") : kSongWithoutLyric},
            {QStringLiteral("绑定歌词："), orNone(music->cell(row, kMusicLyricName))},
            {QStringLiteral("音乐序号："), QString::number(row + 1)}};
}

HintLines lyricHint(const Board& main, int row) {
    const Table* lyrics = main.findTable(kLyricTable);
    if (!lyrics || row < 0 || row >= lyrics->count()) return {};
    // Lyric rows use the same rule for binding and numbering, but they have no length line, so
    // they give five lines where music rows give six.
    const bool bound = lyrics->cell(row, kLyricToken) != kNoValue;
    return {{QStringLiteral("歌词名称："), lyrics->cell(row, kLyricName)},
            {QStringLiteral("歌词类型："), lyrics->cell(row, kLyricType).toUpper()},
            {QStringLiteral("绑定状态："), bound ? QStringLiteral("已绑定音乐") : kLyricWithoutSong},
            {QStringLiteral("绑定音乐："), orNone(lyrics->cell(row, kLyricSongName))},
            {QStringLiteral("歌词序号："), QString::number(row + 1)}};
}

}  // namespace kvm::audio

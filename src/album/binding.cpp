/*
 * Keeps songs in the music table and lyrics in the lyric table bound through a shared token cell,
 * and mirrors each binding as a name in the opposite table and in the two list views. Several
 * songs may carry one lyric's token, and recountLyric derives a lyric's label from how many songs
 * carry it, so operations that move or drop a song token end with a recount. planBindingCommand
 * only decides whether a command shows a message, a confirm window or a picker; runBindingMode and
 * bindPicked then carry out the chosen mode with the recorded current row.
 */
#include "album/binding.h"

#include <atomic>

#include "core/area_selection.h"
#include "core/board.h"
#include "album/media_lists.h"

namespace kvm::audio {

namespace {

// Row check used before writes that take a row from outside; the table writes in clearSong and the
// naming helpers rely on callers having done it.
bool hasRow(const Table& t, int row) { return row >= 0 && row < t.count(); }

// A list view can hold fewer rows than its table, so a list write for a missing row is skipped
// rather than made out of range.
void setListCell(Table& list, int row, int column, const QString& text) {
    if (hasRow(list, row)) list.setCell(row, column, text);
}

// Resets both token and lyric name of the song row, and its list row shows the placeholder for a
// song without lyric; the music row itself is not range-checked here.
void clearSong(Board& main, int song) {
    Table& music = main.table(kMusicTable);
    music.setCell(song, kMusicToken, kNoValue);
    music.setCell(song, kMusicLyricName, kNoValue);
    setListCell(main.table(kMusicList), song, kMusicListLyric, kSongWithoutLyric);
}

void clearLyric(Board& main, int lyric) {
    Table& lyrics = main.table(kLyricTable);
    lyrics.setCell(lyric, kLyricToken, kNoValue);
    lyrics.setCell(lyric, kLyricSongName, kNoValue);
    setListCell(main.table(kLyricList), lyric, kLyricListSong, kLyricWithoutSong);
}

// The table gets the raw name, the list its shown form, where kNoValue becomes the placeholder
// text.
void nameSongOfLyric(Board& main, int lyric, const QString& name) {
    main.table(kLyricTable).setCell(lyric, kLyricSongName, name);
    setListCell(main.table(kLyricList), lyric, kLyricListSong, shownSongOfLyric(name));
}

void nameLyricOfSong(Board& main, int song, const QString& name) {
    main.table(kMusicTable).setCell(song, kMusicLyricName, name);
    setListCell(main.table(kMusicList), song, kMusicListLyric, shownLyricOfSong(name));
}

}  // namespace

// The counter is process-wide, starts at 0 each time the program starts and is pre-incremented, so
// the first token ends in 1; the atomic keeps concurrent callers from getting the same number.
QString newBindingToken() {
    static std::atomic<unsigned long long> next{0};
    return QStringLiteral("bangding_%1").arg(++next);
}

// Refuses when either side is already bound, so an existing binding is never overwritten; autoBind
// relies on this after unbinding everything.
bool pairByPosition(Board& main, int row) {
    Table& music = main.table(kMusicTable);
    Table& lyrics = main.table(kLyricTable);
    if (!hasRow(music, row) || !hasRow(lyrics, row)) return false;
    if (music.cell(row, kMusicToken) != kNoValue || lyrics.cell(row, kLyricToken) != kNoValue) return false;
    const QString token = newBindingToken();
    music.setCell(row, kMusicToken, token);
    lyrics.setCell(row, kLyricToken, token);
    // Each side is named after the other: the song gets the lyric's name and the lyric the song's
    // name.
    nameLyricOfSong(main, row, lyrics.cell(row, kLyricName));
    nameSongOfLyric(main, row, music.cell(row, kMusicName));
    return true;
}

// Counts songs carrying this lyric's token, remembering the last match. Example: songs 0, 2 and 5
// carry it, so n is 3 and the label becomes the several-songs text with 3; with only song 2 the
// lyric is named after song 2. An unbound lyric skips the scan, n stays 0 and it is cleared again.
void recountLyric(Board& main, int lyricRow) {
    const Table& music = main.table(kMusicTable);
    const QString token = main.table(kLyricTable).cell(lyricRow, kLyricToken);
    int n = 0;
    int song = -1;
    if (token != kNoValue) {
        for (int r = 0; r < music.count(); ++r) {
            if (music.cell(r, kMusicToken) != token) continue;
            ++n;
            song = r;
        }
    }
    if (n == 0) clearLyric(main, lyricRow);
    else if (n == 1) nameSongOfLyric(main, lyricRow, music.cell(song, kMusicName));
    else nameSongOfLyric(main, lyricRow, QStringLiteral("绑定%1个音乐").arg(n));
}

void recountAllLyrics(Board& main) {
    const int n = main.table(kLyricTable).count();
    for (int j = 0; j < n; ++j) recountLyric(main, j);
}

// If the song had another token, overwriting it leaves its old lyric with one song fewer; the full
// recount at the end relabels or clears that lyric. Reusing the lyric's token is what lets several
// songs share one lyric.
void bindSongToLyric(Board& main, int songRow, int lyricRow) {
    Table& music = main.table(kMusicTable);
    Table& lyrics = main.table(kLyricTable);
    if (!hasRow(music, songRow) || !hasRow(lyrics, lyricRow)) return;
    QString token = lyrics.cell(lyricRow, kLyricToken);
    if (token == kNoValue) token = newBindingToken();
    music.setCell(songRow, kMusicToken, token);
    lyrics.setCell(lyricRow, kLyricToken, token);
    nameLyricOfSong(main, songRow, lyrics.cell(lyricRow, kLyricName));
    nameSongOfLyric(main, lyricRow, music.cell(songRow, kMusicName));
    recountAllLyrics(main);
}

// The token is read before clearSong resets it, so the recount can find the lyrics that carried
// it.
void unbindSong(Board& main, int songRow) {
    const Table& music = main.table(kMusicTable);
    const Table& lyrics = main.table(kLyricTable);
    if (!hasRow(music, songRow)) return;
    const QString token = music.cell(songRow, kMusicToken);
    clearSong(main, songRow);
    if (token == kNoValue) return;
    // The recount unbinds a lyric no song carries any more and renames one
    // that other songs still share.
    for (int j = 0; j < lyrics.count(); ++j)
        if (lyrics.cell(j, kLyricToken) == token) recountLyric(main, j);
}

// Unlike unbindSong, every song carrying the lyric's token is cleared outright with no recount,
// since the token leaves the lyric side entirely.
void unbindLyric(Board& main, int lyricRow) {
    const Table& music = main.table(kMusicTable);
    const Table& lyrics = main.table(kLyricTable);
    if (!hasRow(lyrics, lyricRow)) return;
    const QString token = lyrics.cell(lyricRow, kLyricToken);
    clearLyric(main, lyricRow);
    if (token == kNoValue) return;
    for (int s = 0; s < music.count(); ++s)
        if (music.cell(s, kMusicToken) == token) clearSong(main, s);
}

void unbindAll(Board& main) {
    const int songs = main.table(kMusicTable).count();
    const int lyrics = main.table(kLyricTable).count();
    for (int s = 0; s < songs; ++s) clearSong(main, s);
    for (int j = 0; j < lyrics; ++j) clearLyric(main, j);
}

// Example: 5 songs and 3 lyrics pair rows 0 to 2 by position, rows 3 and 4 stay unbound and 2 is
// returned. A song counts as left only when both its token and its lyric name are kNoValue.
int autoBind(Board& main) {
    unbindAll(main);
    const Table& music = main.table(kMusicTable);
    for (int s = 0; s < music.count(); ++s) pairByPosition(main, s);
    int left = 0;
    for (int s = 0; s < music.count(); ++s)
        if (music.cell(s, kMusicToken) == kNoValue && music.cell(s, kMusicLyricName) == kNoValue) ++left;
    return left;
}

QString autoBindMessage(int songsLeftUnbound) {
    if (songsLeftUnbound <= 0) return QString();
    return QStringLiteral("添加的歌词数量与添加的音乐数量不一致,还有 %1 个音乐没有绑定").arg(songsLeftUnbound);
}

// findTable lets a board without one of the tables yield nothing. The scan runs from the last
// lyric row, so when several lyrics carry the token the highest row wins.
std::optional<int> lyricOfSong(const Board& main, int songRow) {
    const Table* music = main.findTable(kMusicTable);
    const Table* lyrics = main.findTable(kLyricTable);
    if (!music || !lyrics || !hasRow(*music, songRow)) return std::nullopt;
    const QString token = music->cell(songRow, kMusicToken);
    if (token == kNoValue) return std::nullopt;
    for (int j = lyrics->count() - 1; j >= 0; --j)
        if (lyrics->cell(j, kLyricToken) == token) return j;
    return std::nullopt;
}

std::optional<int> currentRow(const Board& main, const QString& table) { return selectedRow(main, table); }

namespace {

const QString kNoLyricFile = QStringLiteral("没有找到歌词文件！");
const QString kNoSongFile = QStringLiteral("没有找到音乐文件！");
const QString kNoSongSelected = QStringLiteral("没有选中音乐文件！");
const QString kNoLyricSelected = QStringLiteral("没有选中歌词文件！");

BindingStep message(const QString& text) {
    BindingStep s;
    s.kind = BindingStep::Message;
    s.message = text;
    return s;
}

// current stays -1 for confirm windows that act on no single row, such as unbind-all and
// auto-bind.
BindingStep confirm(const QString& title, const QString& question, const QString& mode, int current = -1) {
    BindingStep s;
    s.kind = BindingStep::Confirm;
    s.title = title;
    s.question = question;
    s.mode = mode;
    s.current = current;
    return s;
}

BindingStep picker(const QString& mode, int current) {
    BindingStep s;
    s.kind = BindingStep::Picker;
    s.mode = mode;
    s.current = current;
    return s;
}

BindingStep autoBindConfirm() {
    return confirm(QStringLiteral("自动绑定"),
                   QStringLiteral("自动绑定会先解绑所有的绑定,然后按顺序重新自动绑定。确定自动绑定吗？"), kAutoBindMode);
}

BindingStep unbindAllConfirm() {
    return confirm(QStringLiteral("全部解绑"), QStringLiteral("确定全部解除绑定吗？"), kUnbindAllMode);
}

BindingStep unbindOneConfirm(const QString& mode, int current) {
    return confirm(QStringLiteral("解除绑定"), QStringLiteral("确定解除绑定吗？"), mode, current);
}

}  // namespace

// Reads the board only. The side a command belongs to decides empty-table handling: an empty own
// table gives a default Nothing step, an empty other table gives a message. Example: lyric-area
// bind with no songs shows the missing-song message, with no lyrics it does nothing.
BindingStep planBindingCommand(const Board& main, BindingCommand command) {
    const Table* music = main.findTable(kMusicTable);
    const Table* lyrics = main.findTable(kLyricTable);
    const bool songs = music && music->count() > 0;
    const bool lyricRows = lyrics && lyrics->count() > 0;
    switch (command) {
        case BindingCommand::BindSong:
        case BindingCommand::UnbindSong: {
            if (!songs) return {};
            if (!lyricRows) return message(kNoLyricFile);
            // A missing selection is reported only once both tables are known to have rows.
            const std::optional<int> song = currentRow(main, kMusicTable);
            if (!song) return message(kNoSongSelected);
            return command == BindingCommand::BindSong ? picker(kPickLyricMode, *song)
                                                       : unbindOneConfirm(kUnbindSongMode, *song);
        }
        case BindingCommand::BindLyric:
        case BindingCommand::UnbindLyric: {
            if (!songs) return message(kNoSongFile);
            if (!lyricRows) return {};
            const std::optional<int> lyric = currentRow(main, kLyricTable);
            if (!lyric) return message(kNoLyricSelected);
            return command == BindingCommand::BindLyric ? picker(kPickSongMode, *lyric)
                                                        : unbindOneConfirm(kUnbindLyricMode, *lyric);
        }
        case BindingCommand::AutoBindSongs:
            if (!songs) return {};
            if (!lyricRows) return message(kNoLyricFile);
            return autoBindConfirm();
        case BindingCommand::AutoBindLyrics:
            if (!songs) return message(kNoSongFile);
            if (!lyricRows) return {};
            return autoBindConfirm();
        case BindingCommand::UnbindAllSongs:
        case BindingCommand::UnbindAllLyrics:
            // Unbind-all does nothing unless both tables have rows, and shows no message either
            // way.
            if (!songs || !lyricRows) return {};
            return unbindAllConfirm();
    }
    return {};
}

// Only auto-bind yields a message; the unbind modes and unknown modes return empty. current is
// used only by the single-row unbind modes.
QString runBindingMode(Board& main, const QString& mode, int current) {
    if (mode == kUnbindAllMode) unbindAll(main);
    else if (mode == kAutoBindMode) return autoBindMessage(autoBind(main));
    else if (mode == kUnbindSongMode) unbindSong(main, current);
    else if (mode == kUnbindLyricMode) unbindLyric(main, current);
    return QString();
}

// picked is checked here so the picker can report a missing choice and stay open; current is
// checked inside bindSongToLyric, which does nothing for an out-of-range row. In the song picker
// the roles swap: picked is the song, current the lyric.
QString bindPicked(Board& main, const QString& mode, int current, int picked) {
    if (mode == kPickLyricMode) {
        if (!hasRow(main.table(kLyricTable), picked)) return kNoLyricSelected;
        bindSongToLyric(main, current, picked);
    } else if (mode == kPickSongMode) {
        if (!hasRow(main.table(kMusicTable), picked)) return kNoSongSelected;
        bindSongToLyric(main, picked, current);
    }
    return QString();
}

}  // namespace kvm::audio

#pragma once

#include <QString>
#include <optional>

namespace kvm {
class Board;
}

namespace kvm::audio {

// A fresh binding token. Tokens are only ever compared for equality, so a
// run-wide counter is enough: two bindings never share one by accident.
QString newBindingToken();

// Pairs song i with lyric i when both rows exist and neither is bound: one
// new token on both sides, each row names the other, and the list rows that
// exist show it. Returns whether a pair was made.
bool pairByPosition(Board& main, int row);

// Lyric j's song label from the songs that carry its token: none unbinds
// the lyric, one names that song, several read "绑定" + n + "个音乐".
void recountLyric(Board& main, int lyricRow);
void recountAllLyrics(Board& main);

// Binds song s to lyric l, reusing the lyric's token when it has one. A song
// bound elsewhere moves; its old lyric follows from the recount.
void bindSongToLyric(Board& main, int songRow, int lyricRow);
// Unbinds one song; the lyric it was bound to is recounted (and unbound
// when no song is left on it).
void unbindSong(Board& main, int songRow);
// Unbinds one lyric and every song that shared it.
void unbindLyric(Board& main, int lyricRow);
void unbindAll(Board& main);
// Unbinds everything, pairs rows by position and returns how many songs are
// left without a lyric.
int autoBind(Board& main);
// What auto-bind tells the user; empty when every song has a lyric.
QString autoBindMessage(int songsLeftUnbound);

// The lyric production shows with a song: the last lyric row carrying the
// song's token, or nothing when the song is unbound.
std::optional<int> lyricOfSong(const Board& main, int songRow);

// The eight binding commands of the music and lyric areas.
enum class BindingCommand {
    BindSong,         // music area "绑定"
    UnbindSong,       // music area "解绑"
    AutoBindSongs,    // music area "自动绑"
    UnbindAllSongs,   // music area "全解绑"
    BindLyric,        // lyric area "绑定"
    UnbindLyric,      // lyric area "解绑"
    AutoBindLyrics,   // lyric area "自动绑"
    UnbindAllLyrics,  // lyric area "全解绑"
};

// Modes of the confirm window and the picker.
inline const QString kUnbindAllMode = QStringLiteral("quanbujiebang");
inline const QString kAutoBindMode = QStringLiteral("zidongbangding");
inline const QString kUnbindSongMode = QStringLiteral("dangejiechubangding_yinyue");
inline const QString kUnbindLyricMode = QStringLiteral("dangejiechubangding_geci");
inline const QString kPickLyricMode = QStringLiteral("yinyue_bangding");
inline const QString kPickSongMode = QStringLiteral("geci_bangding");

// What a command does next, decided from the tables and the selection.
struct BindingStep {
    enum Kind { Nothing, Message, Confirm, Picker };
    Kind kind = Nothing;
    QString message;   // Message
    QString title;     // Confirm
    QString question;  // Confirm
    QString mode;      // Confirm and Picker
    int current = -1;  // the current song (music side) or lyric (lyric side)
};

// The current row of the area that shows `table`: that area's own
// selection, the same in its tile and list views (core/area_selection.h).
// Rows outside the table count as none.
std::optional<int> currentRow(const Board& main, const QString& table);

BindingStep planBindingCommand(const Board& main, BindingCommand command);

// Runs a confirm-window mode; returns a message for the user, usually empty.
QString runBindingMode(Board& main, const QString& mode, int current);

// The picker's "确定": the message when nothing is picked (the picker stays
// open), else the binding is made and the result is empty.
QString bindPicked(Board& main, const QString& mode, int current, int picked);

}  // namespace kvm::audio

#pragma once

#include <QString>
#include <QStringList>

namespace kvm {
class Board;
}

namespace kvm::audio {

// The music and lyric tables of the main board and the visible lists built
// from them. Column numbers count the row caption as column 0, so sub-item i
// is column i + 1.
inline const QString kMusicTable = QStringLiteral("ListView_daoru_yinyue");
inline const QString kMusicList = QStringLiteral("suiListView_yinyue_liebiao");
inline const QString kLyricTable = QStringLiteral("ListView_daoru_LRC");
inline const QString kLyricList = QStringLiteral("suiListView_geci_liebiao");

// The literal that marks an empty cell in every album table.
inline const QString kNoValue = QStringLiteral("wu");
inline const QString kSongWithoutLyric = QStringLiteral("未绑定歌词");
inline const QString kLyricWithoutSong = QStringLiteral("未绑定音乐");

enum MusicColumn {
    kMusicNumber = 0,
    kMusicName,
    kMusicType,
    kMusicPath,
    kMusicTime,
    kMusicFrames,
    kMusicToken,      // binding token of the bound lyric, or "wu"
    kMusicLyricName,  // name of the bound lyric, or "wu"
};

enum MusicListColumn {
    kMusicListNumber = 0,
    kMusicListName,
    kMusicListType,
    kMusicListTime,
    kMusicListPath,
    kMusicListLyric,  // bound lyric's name, or "未绑定歌词"
};

enum LyricColumn {
    kLyricNumber = 0,
    kLyricName,
    kLyricType,
    kLyricPath,
    kLyricToken,     // binding token shared with the songs, or "wu"
    kLyricSongName,  // the one song's name, "绑定" + n + "个音乐", or "wu"
    kLyricColourName,
    kLyricColour,
    kLyricSize,
    kLyricFont,
    kLyricBold,
    kLyricItalic,
    kLyricUnderline,
    kLyricHorizontal,
    kLyricVertical,
};

enum LyricListColumn {
    kLyricListNumber = 0,
    kLyricListName,
    kLyricListType,
    kLyricListPath,
    kLyricListSong,  // lyric table's song name, or "未绑定音乐"
    kLyricListColour,
    kLyricListSize,
    kLyricListFont,
    kLyricListStyles,
    kLyricListHorizontal,
    kLyricListVertical,
};

QStringList musicTableCaptions();
QStringList musicListCaptions();
QStringList lyricTableCaptions();
QStringList lyricListCaptions();

// What the lists show for a table cell that may be "wu".
QString shownLyricOfSong(const QString& lyricName);
QString shownSongOfLyric(const QString& songName);

// One list row built from the table row of the same number.
QStringList musicListRow(const QStringList& musicRow, int number);
QStringList lyricListRow(const QStringList& lyricRow, int number);

// Clear the list and build it again from its table, one row per table row.
void rebuildMusicList(Board& main);
void rebuildLyricList(Board& main);

// Refresh only the binding column of every list row that has a table row.
void refreshMusicListBindings(Board& main);
void refreshLyricListBindings(Board& main);

}  // namespace kvm::audio

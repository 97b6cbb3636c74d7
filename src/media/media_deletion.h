#pragma once

#include <QString>

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::audio {

// Deleting songs and lyrics. Every function changes the album all or
// nothing: when a tile picture cannot be renamed or the tile folder cannot
// be emptied, the tables and files stay as they were and false comes back
// with a message for the user in *problem. The source files on disk are
// never touched.

// Song `row` goes: the lyrics bound to it alone become unbound, lyrics it
// shared with other songs are recounted; the later songs and their tile
// pictures move up one number.
bool deleteSong(Board& main, const WorkPaths& paths, int row, QString* problem);
// Lyric `row` goes and every song bound to it becomes unbound.
bool deleteLyric(Board& main, const WorkPaths& paths, int row, QString* problem);

// Every song goes, every lyric becomes unbound and the tile folder is
// emptied. The album length choice returning to its default is the
// caller's, who owns that dialog.
bool deleteAllSongs(Board& main, const WorkPaths& paths, QString* problem);
// Every lyric goes with the timed lyric table, every song becomes unbound
// and the tile folder is emptied.
bool deleteAllLyrics(Board& main, const WorkPaths& paths, QString* problem);

}  // namespace kvm::audio

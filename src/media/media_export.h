#pragma once

#include <QString>
#include <QStringList>

namespace kvm {
class Board;
class Table;
class WorkPaths;
}  // namespace kvm

namespace kvm::audio {

// Copies the source file of every row of a music or lyric table into each of
// `everyRowFolders`, and the first row's file into `firstRowFolder`, under
// name + type, replacing an older copy. Folders that do not exist are
// skipped; they are never created. Failed copies are ignored.
void copyRowsToExportFolders(const Table& table, const WorkPaths& paths, const QStringList& everyRowFolders,
                             const QString& firstRowFolder);

// "yinyue/" and "mp3/" get every song, "file/" the first.
void copyMusicToExportFolders(Board& main, const WorkPaths& paths);
// "geci/" and "lrc/" get every lyric file, "file/" the first.
void copyLyricsToExportFolders(Board& main, const WorkPaths& paths);

}  // namespace kvm::audio

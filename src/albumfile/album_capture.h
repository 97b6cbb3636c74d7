#pragma once

#include <QString>
#include <QStringList>
#include <map>

#include "albumfile/album_data.h"

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::albumfile {

// The boards an album lives on: the main window's (its tables and
// settings), the add-photos window's (the template counters) and the
// other-settings dialog's (the crop choices; the batch tool keeps a board
// of its own for them).
struct AlbumBoards {
    Board* main = nullptr;
    Board* importWindow = nullptr;
    Board* otherSettings = nullptr;
};

// Tables and lists the template library fills at start: they stay out of
// the file.
bool isProgramTable(const QString& name);
bool isProgramList(const QString& name);

// The album's settings as one text (the fields the file keeps), so a
// change of any of them can be seen by comparing two texts.
QString albumSettingsText(const AlbumBoards& boards);

// Cells naming a file in the program folder keep it under this mark, so an
// album opens in a program folder elsewhere.
inline const QString kProgramFolderMark = QStringLiteral("kvm-program:");

// The album as the boards hold it, with the media it uses (paths also
// relative to `albumPath`'s folder) and, when `withTiles`, the tile
// pictures of the photo, music and lyric areas.
AlbumData captureAlbum(const AlbumBoards& boards, const WorkPaths& paths, const QString& albumPath, bool withTiles);

// The photo, song, lyric and karaoke files the album's rows name, in order.
QStringList mediaFiles(const AlbumData& data);

// Where each medium is now: its saved place, else beside the album file by
// its relative path, else by file name in one of `searchFolders` (the
// relinking of "查找…"). Missing files are listed in the order of the album.
struct MediaPlaces {
    std::map<QString, QString> found;  // saved absolute path -> path now
    QStringList missing;
};
MediaPlaces locateMedia(const AlbumData& data, const QString& albumPath, const QStringList& searchFolders);

// Replaces the album's tables, lists and fields on the boards with the
// file's; media paths become the places found.
void applyAlbum(const AlbumData& data, const AlbumBoards& boards, const WorkPaths& paths, const MediaPlaces& places);

}  // namespace kvm::albumfile

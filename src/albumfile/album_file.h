#pragma once

#include <QString>

#include "albumfile/album_data.h"

namespace kvm::albumfile {

// The album file (".kvmalbum") is an SQLite database; its schema version is
// kept in PRAGMA user_version. Version 1 kept media by absolute path only;
// version 2 added the path relative to the album file.
constexpr int kSchemaVersion = 2;
inline const QString kAlbumSuffix = QStringLiteral("kvmalbum");

// Limits past which a file is taken as damaged rather than read: no album a
// person makes comes near them, and they keep a hostile file from taking
// the memory of the program.
constexpr int kMaxRowsPerTable = 20000;
constexpr int kMaxRowsInAll = 200000;
constexpr int kMaxCellChars = 65536;
constexpr int kMaxTileBytes = 4 * 1024 * 1024;
// The file's own tables: the program keeps a dozen fields, a medium per
// row of the four media tables and three tile folders of one tile per row.
constexpr int kMaxFactRows = 100;
constexpr int kMaxFieldRows = 1000;
constexpr int kMaxMediaRows = 4 * kMaxRowsPerTable;
constexpr int kMaxTileRows = 3 * kMaxRowsPerTable;
// All texts together, in characters, and all tile pictures, in bytes.
constexpr qint64 kMaxTextInAll = 32LL * 1024 * 1024;
constexpr qint64 kMaxTileBytesInAll = 256LL * 1024 * 1024;

// Writes `data` to a new file beside `path` and renames it into place, so a
// failed save leaves an older file whole. False with a message for the user.
bool writeAlbumFile(const QString& path, const AlbumData& data, QString* error);

// Reads an album file; false with a message naming the file when it is not
// an album file, is damaged, comes from a newer version or holds values
// past the limits. `data` is only written on success.
bool readAlbumFile(const QString& path, AlbumData* data, QString* error);

}  // namespace kvm::albumfile

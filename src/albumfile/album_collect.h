#pragma once

#include <QString>

#include "albumfile/album_data.h"

namespace kvm::albumfile {

// "收集相册文件": copies every photo, song, lyric and karaoke file the album
// uses into `folder` (one sub-folder per kind of file, names kept, a number
// added where two files share a name) and writes the album there as
// `name`.kvmalbum with paths relative to it, so the folder can move to
// another computer whole. Returns the album file written; empty with a
// message when something could not be copied or written (files already
// copied then stay, the album open is not touched).
QString collectAlbum(const AlbumData& album, const QString& folder, const QString& name, QString* error);

}  // namespace kvm::albumfile

#pragma once

#include <QString>

#include "albumfile/album_data.h"

namespace kvm {
class Table;
class WorkPaths;
}

namespace kvm::albumfile {

// Template folders an album may count up to: far past any album a person
// makes, and low enough that going through them at production stays quick.
constexpr int kMaxTemplateFolders = 100000;

// Values no album the program makes can hold: counters that are not whole
// numbers, photo sizes, frame counts and slot sizes out of range, folder
// numbers and slot picture names other than the ones matching writes, crop
// frames outside their photo. Empty when sound, else what is wrong, for the
// message naming the file.
QString absurdValues(const AlbumData& data);

// The library's own movie for a photo row's template: the template table's
// entry with the same path, else the one with the same file name. Empty
// when the library has no such template; the file named by the album is
// never read itself.
QString libraryMovie(const Table& templates, const QString& movie);

// The folder prefix of slot pictures as the program sets it: the album file
// does not say where pictures are written.
QString slotFolderPrefix(const WorkPaths& paths);

}  // namespace kvm::albumfile

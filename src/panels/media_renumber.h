#pragma once

#include <QString>
#include <vector>

namespace kvm {
class Board;
class WorkPaths;
}  // namespace kvm

namespace kvm::panels {

enum class MediaKind { Photos, Music, Lyrics };

// The master table of a kind: the photo, music or lyric table of the main board.
QString masterTable(MediaKind kind);

// After the rows of the kind's master table were reordered (column 0 of every
// row still holds the row's number before the change, "1".."n"):
// - the tile pictures follow their rows, so that tile k belongs to row k;
// - photos: the template instance folders (with the movie inside) are
//   renumbered 1, 2, 3 ... in order of first use by the photo table, rows
//   sharing a folder share the new number, and the folder column follows;
// - column 0 becomes "1".."n" and the visible list is rebuilt.
// Every rename goes through a temporary name. When one fails, every file is
// put back, the tables and the folder counter are restored, and false is
// returned with a message for the user in *problem naming the file. Files
// that do not exist (a tile never made, the second row of a shared folder)
// are passed over.
bool renumberAfterReorder(Board& main, const WorkPaths& paths, MediaKind kind, QString* problem);

// Reorder (row i of the result is old row order[i]) and renumber in one step,
// all or nothing. An empty order changes nothing and succeeds.
bool reorderMedia(Board& main, const WorkPaths& paths, MediaKind kind, const std::vector<int>& order,
                  QString* problem);

// Items a and b change places, files included.
bool swapMedia(Board& main, const WorkPaths& paths, MediaKind kind, int a, int b, QString* problem);

}  // namespace kvm::panels

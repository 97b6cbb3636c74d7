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

// A file made ready beside the album (a new slot picture) that takes the
// place of `target` when a deletion goes through; what `target` held goes.
struct FileReplacement {
    QString prepared;
    QString target;
};

// Deletes rows (0-based, any order) of the kind's master table with their
// files, all or nothing; column 0 of every row holds "1".."n" on entry:
// - the deleted rows' tile pictures go and the later ones move down, so
//   that tile k still belongs to row k;
// - photos: an instance folder no remaining row uses goes with its movie and
//   pictures, the counter drops by one for each, and the remaining folders
//   are renumbered 1, 2, 3 ... in order of first use as after a reorder;
// - each replacement's prepared file takes its target's place;
// - column 0 becomes "1".."n" and the visible list is rebuilt.
// What goes is first moved to a temporary name and deleted only when every
// rename went through. When one fails, every file is put back, the table is
// restored and false is returned with a message for the user in *problem.
bool deleteMediaRows(Board& main, const WorkPaths& paths, MediaKind kind, std::vector<int> rows, QString* problem,
                     const std::vector<FileReplacement>& replacements = {});

}  // namespace kvm::panels

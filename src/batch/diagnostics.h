#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

namespace kvm {
class Board;
}

namespace kvm::batch {

// Prints the album tables that have rows as tab-separated text: a header
// line of column captions, then one line per row. When the photo table is
// the only one with rows it is printed alone, as it always was; otherwise
// each table is introduced by "# " + its name.
void printAlbumTables(const Board& main, FILE* out);

// What the LRC reader makes of a file: the timed lyric table, the offset
// applied to its stamps, then for each lookup ("mm:ss" or "mm:ss.xx") every
// line shown at that moment, joined by " / ", or "-". 1 with a message when
// the file cannot be read, 2 when a lookup is no time.
int dumpLrc(const QString& path, const QStringList& lookups, FILE* out, FILE* err);

// What the KSC reader makes of a file, line by line with its units.
// Skipped lines are reported on `err` with the file and line number.
int dumpKsc(const QString& path, bool traditional, FILE* out, FILE* err);

}  // namespace kvm::batch

#pragma once

#include <QString>
#include <QStringList>

namespace kvm {

// What an import of photos, songs or lyric files tells the user: the files
// it left out, with why, and problems with the program's own files.
struct ImportResult {
    int added = 0;
    // One line per file that did not become part of the album.
    QStringList skipped;
    // For line i of `skipped`, the words of the library that refused the
    // file (English), or empty: for logs and the batch tool, never shown in
    // a window.
    QStringList skippedDetails;
    QStringList problems;
    // One message for all of it; empty when everything went in.
    QString message() const;
};

}  // namespace kvm

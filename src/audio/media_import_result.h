#pragma once

#include <QString>
#include <QStringList>

namespace kvm::audio {

// What a music or lyric import tells the user: the files it left out, with
// why, and problems with the program's own files.
struct MediaImportResult {
    int added = 0;
    QStringList skipped;
    QStringList problems;
    // One message for all of it; empty when everything went in.
    QString message() const;
};

}  // namespace kvm::audio

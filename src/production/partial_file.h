#pragma once

#include <QString>
#include <sys/types.h>

namespace kvm {

// The working file a video album is written to before it takes its name.
struct PartialFile {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    bool ok() const { return !path.isEmpty(); }
};

// Makes a working file of this run's own beside `outputPath`: a unique name
// created exclusively (two productions to one output never share one),
// ending in the output's extension (the encoder may choose the container
// by it), within the 255 bytes a file name may have, with the mode a new
// file gets. It is also the file the termination handlers remove (see
// below). Not ok() with errno set when it cannot be made.
PartialFile createPartialFile(const QString& outputPath);

// Whether `outputPath` is the file made as `partial` (after the rename):
// another production may have put its own album there meanwhile.
bool isSameFile(const QString& outputPath, const PartialFile& partial);

// SIGTERM and SIGINT remove the working file being written, then end the
// process as the signal would; a program calls this once at start.
void removePartialFileOnTermination();
// The working file the handlers remove (empty: none).
void setPartialFileToRemove(const QString& path);

}  // namespace kvm

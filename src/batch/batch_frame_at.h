#pragma once

#include <QSize>
#include <QString>
#include <cstdio>

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::batch {

// Writes the album's frame at `ms` (album time) to `out`, as the production
// would draw it, at `size` (invalid: the album's 1920 x 1080). The picture
// format follows the file name (PNG when it names none Qt writes). 0, or 1
// with a message on `err` when the frame cannot be drawn or written.
int writeFrameAt(Board& main, const WorkPaths& paths, long long ms, QSize size, const QString& lyricType,
                 const QString& out, FILE* err);

}  // namespace kvm::batch

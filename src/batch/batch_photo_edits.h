#pragma once

#include <cstdio>

#include "batch/batch_options.h"

namespace kvm {
class Board;
class WorkPaths;
class DrawSource;
}

namespace kvm::batch {

// Deletes and crops photos of the imported album as --delete-photos,
// --refill and --crop ask, through the code of the window's commands.
// Returns 0, or the exit code (2: a bad value, 1: the edit failed) after
// naming the problem on err.
// `bySubject`: refills place the photo on a sized slot by its faces and
// subject, as the album's crop choice says.
int applyPhotoEdits(const Options& options, Board& main, const WorkPaths& paths, DrawSource& draws, std::FILE* err,
                    bool bySubject = false);

}  // namespace kvm::batch

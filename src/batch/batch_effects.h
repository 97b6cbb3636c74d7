#pragma once

#include <cstdio>

#include "batch/batch_options.h"

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::batch {

// Adds the text and picture effects --text-effect and --picture-effect
// ask for to the album's effect tables, as the effect editors do.
// Returns 0, or 2 after naming a bad value on err.
int applyEffects(const Options& options, Board& main, const WorkPaths& paths, std::FILE* err);

}  // namespace kvm::batch

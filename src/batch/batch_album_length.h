#pragma once

#include <cstdio>

namespace kvm {
class Board;
class WorkPaths;
}  // namespace kvm

namespace kvm::batch {

struct Options;

// --length / --on-beat onto the album, then whether its songs can be filled:
// 0, or 1 with the reason (how many photos to add or remove) on `err`.
// A song without beats is said on `err` and the album keeps its photos'
// length.
int applyAlbumLength(const Options& options, Board& main, const WorkPaths& paths, FILE* err);

// Each template's first album frame and length, as the production plays
// them (a line per template, the ending last; tab-separated), for an album
// with songs.
void printAlbumPlan(const Board& main, const WorkPaths& paths, FILE* out);

}  // namespace kvm::batch

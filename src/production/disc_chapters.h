#pragma once

#include <QString>

#include <vector>

namespace kvm {

// A DVD title holds at most this many chapters (programs of one PGC).
constexpr int kMaxDvdChapters = 99;
// No chapter runs longer: a skip forward never jumps further.
constexpr int kMaxChapterFrames = 5 * 60 * 25;

// Where the chapters of an album's DVD title start, in album frames (25 a
// second): at 0 and at the start of each template after the first
// (templateFrames holds each template's frames in playing order; the ending
// after the last gets none of its own), with more starts in any
// stretch longer than five minutes, all before albumFrames. More than 99
// starts are thinned evenly.
std::vector<int> dvdChapterStarts(const std::vector<int>& templateFrames, int albumFrames);

// The chapter list as dvdauthor takes it: "0:00:00.000,0:00:05.240,...".
QString dvdChapterList(const std::vector<int>& starts);

}  // namespace kvm

#pragma once

#include <vector>

namespace kvm::fit {

// One template instance as the album plays it: `frames` album frames at its
// own length, and the movie frames [holdFrom, holdFrom + holdLength) that
// all show the same picture (its hold, between entrance and exit). Only the
// hold is stretched or cut, so an instance lasts from
// frames - (holdLength - 1) up to 4 x frames. A hold of one frame is a
// place to wait at that cannot be cut; without one (holdLength 0) the
// instance keeps its own length.
struct Instance {
    int frames = 0;
    int holdFrom = 0;
    int holdLength = 0;
    int photos = 0;  // photos it shows; the ending shows none
};

int shortestLength(const Instance& instance);
int longestLength(const Instance& instance);

struct Request {
    // The slot instances in playing order, then the ending.
    std::vector<Instance> instances;
    // Album frames the songs last (the whole album, ending included).
    int targetFrames = 0;
    // Beat positions on the same frame scale as the instance starts
    // (0 is the first instance's first frame), ascending; empty: no snapping.
    std::vector<double> beats;
};

struct Plan {
    bool fits = false;
    std::vector<int> lengths;  // per instance, the ending last
    std::vector<int> starts;   // first frame of each instance
    // When it does not fit: photos to add (the songs are longer than the
    // longest album) or to remove (shorter than the shortest).
    int photosToAdd = 0;
    int photosToRemove = 0;
};

// Shares the target among the instances in proportion to their own lengths
// within their limits; with beats, moves each instance start to the nearest
// beat that still lets every instance keep its limits.
Plan fitToLength(const Request& request);

}  // namespace kvm::fit

#pragma once

#include <cstddef>
#include <vector>

namespace kvm {

// Where each frame of an album comes from, as the renderer plays it: the
// slot templates one after another, each for as many frames as it has, then
// the ending template for the extra frames. A template of T frames shows its
// frame 0 twice and stops at frame T - 2 (its last album frame is the one
// whose picture the next template opens on), so album frame `start + j`
// shows template frame max(0, j - 1).
class AlbumTimeline {
public:
    AlbumTimeline() = default;
    AlbumTimeline(std::vector<int> templateFrames, int extraFrames);

    // Frames of the whole album; 0 without templates.
    int frameCount() const { return frameCount_; }
    int instanceCount() const { return static_cast<int>(starts_.size()); }
    // First album frame of slot template `instance` (0-based); the ending
    // starts at endingStart().
    int instanceStart(int instance) const { return starts_.at(static_cast<std::size_t>(instance)); }
    int instanceFrames(int instance) const { return frames_.at(static_cast<std::size_t>(instance)); }
    int endingStart() const { return endingStart_; }
    const std::vector<int>& starts() const { return starts_; }

    struct Place {
        int instance = -1;       // slot template, or -1 for the ending
        int localFrame = 0;      // album frames since the template was loaded
        int templateFrame = 0;   // the movie frame shown
    };
    // The place of album frame `frame` (clamped into the album).
    Place locate(int frame) const;
    // The instance playing at `frame`, the ending counting as instanceCount().
    int instanceAt(int frame) const;
    // The movie frame whose picture a template of `frames` frames hands to
    // the next one.
    static int handOverFrame(int frames) { return frames >= 2 ? frames - 2 : 0; }

private:
    std::vector<int> frames_;
    std::vector<int> starts_;
    int endingStart_ = 0;
    int frameCount_ = 0;
};

}  // namespace kvm

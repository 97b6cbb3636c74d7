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
//
// An album fitted to its songs gives an instance more or fewer album frames
// than its movie has: the frames past its hold's first one wait there (or
// skip ahead over the hold), so its motion keeps its speed and it still
// hands over its movie's frame T - 2.
class AlbumTimeline {
public:
    AlbumTimeline() = default;
    AlbumTimeline(std::vector<int> templateFrames, int extraFrames);

    // An instance of a fitted album: album frames, movie frames it stands
    // for, and the first movie frame of its hold.
    struct Span {
        int frames = 1;
        int movieFrames = 1;
        int holdFrom = 0;
    };
    // Slot instances, then the ending.
    AlbumTimeline(const std::vector<Span>& instances, const Span& ending);

    // Frames of the whole album; 0 without templates.
    int frameCount() const { return frameCount_; }
    int instanceCount() const { return static_cast<int>(starts_.size()); }
    // First album frame of slot template `instance` (0-based); the ending
    // starts at endingStart().
    int instanceStart(int instance) const { return starts_.at(static_cast<std::size_t>(instance)); }
    int instanceFrames(int instance) const { return frames_.at(static_cast<std::size_t>(instance)); }
    int endingStart() const { return endingStart_; }
    const std::vector<int>& starts() const { return starts_; }
    // Whether some instance lasts other than its movie's length.
    bool fitted() const { return fitted_; }

    struct Place {
        int instance = -1;       // slot template, or -1 for the ending
        int localFrame = 0;      // album frames since the template was loaded
        int templateFrame = 0;   // the movie frame shown
    };
    // The place of album frame `frame` (clamped into the album).
    Place locate(int frame) const;
    // The movie frame instance `instance` (-1: the ending) shows
    // `localFrame` album frames after it was loaded.
    int movieFrameAt(int instance, int localFrame) const;
    // The instance playing at `frame`, the ending counting as instanceCount().
    int instanceAt(int frame) const;
    // The movie frame whose picture a template of `frames` frames hands to
    // the next one.
    static int handOverFrame(int frames) { return frames >= 2 ? frames - 2 : 0; }
    // The movie frame slot instance `instance` hands to the next one.
    int handOverFrameOf(int instance) const;

private:
    const Span& spanOf(int instance) const;

    std::vector<int> frames_;
    std::vector<int> starts_;
    std::vector<Span> spans_;  // slot instances, then the ending
    int endingStart_ = 0;
    int frameCount_ = 0;
    bool fitted_ = false;
};

}  // namespace kvm

/*
 * Maps album frames to template instances and movie frames. Both constructors lay the instances
 * end to end, record their start frames for a binary search, and keep one span per instance plus a
 * final span for the ending. locate() finds the instance, the frame within it, and through its
 * span the movie frame shown.
 */
#include "production/album_timeline.h"

#include <algorithm>

namespace kvm {

AlbumTimeline::AlbumTimeline(std::vector<int> templateFrames, int extraFrames) : frames_(std::move(templateFrames)) {
    int at = 0;
    for (int& frames : frames_) {
        frames = std::max(1, frames);
        starts_.push_back(at);
        spans_.push_back({frames, frames, 0});
        at += frames;
    }
    endingStart_ = at;
    // An album with no templates has no frames at all, even with extra ending frames; the ending
    // span is still pushed so spanOf() always has a last entry.
    frameCount_ = frames_.empty() ? 0 : at + std::max(0, extraFrames);
    const int ending = std::max(0, extraFrames);
    spans_.push_back({ending, ending, 0});
}

AlbumTimeline::AlbumTimeline(const std::vector<Span>& instances, const Span& ending) {
    int at = 0;
    for (Span span : instances) {
        span.frames = std::max(1, span.frames);
        span.movieFrames = std::max(1, span.movieFrames);
        fitted_ = fitted_ || span.frames != span.movieFrames;
        frames_.push_back(span.frames);
        starts_.push_back(at);
        spans_.push_back(span);
        at += span.frames;
    }
    endingStart_ = at;
    Span last = ending;
    last.frames = std::max(0, last.frames);
    fitted_ = fitted_ || last.frames != last.movieFrames;
    spans_.push_back(last);
    frameCount_ = instances.empty() ? 0 : at + last.frames;
}

const AlbumTimeline::Span& AlbumTimeline::spanOf(int instance) const {
    if (instance < 0 || instance >= instanceCount()) return spans_.back();
    return spans_[static_cast<size_t>(instance)];
}

// One album frame is spent on the repeated frame 0, hence the step back. Example: 10 album frames
// for a 7-frame movie holding from 3 gives extra 3; locals 0 to 4 show 0,0,1,2,3, locals 5 to 7
// wait on 3, locals 8 and 9 show 4 and 5, and 5 is the hand-over frame 7 - 2. Negative extra skips
// that many frames past the hold.
int AlbumTimeline::movieFrameAt(int instance, int localFrame) const {
    const int step = std::max(0, localFrame - 1);
    if (spans_.empty()) return step;
    const Span& span = spanOf(instance);
    const int extra = span.frames - span.movieFrames;
    if (extra == 0 || step <= span.holdFrom) return step;
    if (extra > 0) return step <= span.holdFrom + extra ? span.holdFrom : step - extra;
    return step - extra;
}

int AlbumTimeline::handOverFrameOf(int instance) const {
    return handOverFrame(spans_.empty() ? 1 : spanOf(instance).movieFrames);
}

// With starts 0, 10, 25, frame 10 makes upper_bound point at index 2, giving instance 1; negative
// frames count as frame 0.
int AlbumTimeline::instanceAt(int frame) const {
    if (frame >= endingStart_) return instanceCount();
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), std::max(0, frame));
    return static_cast<int>(next - starts_.begin()) - 1;
}

AlbumTimeline::Place AlbumTimeline::locate(int frame) const {
    // Out-of-range frames clamp to the first or last frame; in an empty album frame 0 falls in the
    // ending, local frame 0.
    frame = std::clamp(frame, 0, std::max(0, frameCount_ - 1));
    Place place;
    const int instance = instanceAt(frame);
    if (instance >= instanceCount()) {
        place.instance = -1;
        place.localFrame = frame - endingStart_;
    } else {
        place.instance = instance;
        place.localFrame = frame - starts_[static_cast<size_t>(instance)];
    }
    place.templateFrame = movieFrameAt(place.instance, place.localFrame);
    return place;
}

}  // namespace kvm

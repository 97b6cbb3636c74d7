#include "production/album_timeline.h"

#include <algorithm>

namespace kvm {

AlbumTimeline::AlbumTimeline(std::vector<int> templateFrames, int extraFrames) : frames_(std::move(templateFrames)) {
    int at = 0;
    for (int& frames : frames_) {
        frames = std::max(1, frames);
        starts_.push_back(at);
        at += frames;
    }
    endingStart_ = at;
    frameCount_ = frames_.empty() ? 0 : at + std::max(0, extraFrames);
}

int AlbumTimeline::instanceAt(int frame) const {
    if (frame >= endingStart_) return instanceCount();
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), std::max(0, frame));
    return static_cast<int>(next - starts_.begin()) - 1;
}

AlbumTimeline::Place AlbumTimeline::locate(int frame) const {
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
    place.templateFrame = std::max(0, place.localFrame - 1);
    return place;
}

}  // namespace kvm

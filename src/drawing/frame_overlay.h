#pragma once

class QPainter;

namespace kvm {

// Something drawn over the template frame on the composite picture: the
// lyric line, the karaoke lines, text and picture effects. The renderer
// hides every overlay around a template hand-over and shows again those
// that have started.
class FrameOverlay {
public:
    virtual ~FrameOverlay() = default;
    virtual void paint(QPainter& painter) = 0;
    // Runs after a frame has been written; `albumFrame` frames are done.
    virtual void step(int albumFrame) {}
    // The same step for a frame that will not be drawn (a preview seeking
    // or dropping frames): an overlay may leave out work that only the
    // picture needs, as long as the next paint() draws what step() would
    // have left.
    virtual void skip(int albumFrame) { step(albumFrame); }
    virtual bool started() const { return true; }

    bool visible = true;
};

}  // namespace kvm

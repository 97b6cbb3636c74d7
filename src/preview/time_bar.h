#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace kvm::preview {

// Where frames lie on a bar of `width` pixels with `margin` pixels free at
// each end: frame 0 at the left margin, the last frame at the right one.
int barX(int frame, int frames, int width, int margin);
// The frame under pixel x (clamped into the album).
int barFrame(int x, int frames, int width, int margin);

// The album's time bar: the played part, a mark where each template
// starts, and a handle at the frame shown. A click or a drag asks for
// a seek.
class TimeBar : public QWidget {
public:
    explicit TimeBar(QWidget* parent = nullptr);

    void setAlbum(int frames, std::vector<int> marks);
    void setFrame(int frame);
    int frame() const { return frame_; }
    int frames() const { return frames_; }
    std::function<void(int frame)> seekRequested;

    static constexpr int kMargin = 8;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void seekTo(int x);
    int frames_ = 0;
    int frame_ = 0;
    std::vector<int> marks_;
    bool dragging_ = false;
};

}  // namespace kvm::preview

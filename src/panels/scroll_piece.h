#pragma once

#include <QWidget>

namespace kvm::panels {

class MediaArea;

// One of the three pieces of an area's scrollbar: the top cap, the thumb
// or the bottom cap. The thumb is dragged; a cap scrolls one row per click
// and goes on scrolling while it is held down.
class ScrollPiece : public QWidget {
    Q_OBJECT
public:
    enum Kind { TopCap, Thumb, BottomCap };
    ScrollPiece(MediaArea* area, Kind kind, QWidget* parent);

    // How long a cap waits before it repeats, and then how often.
    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 80;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

    void hideEvent(QHideEvent*) override;

private:
    void step();

    MediaArea* area_;
    Kind kind_;
    class QTimer* repeat_ = nullptr;
};

}  // namespace kvm::panels

#pragma once

#include <QWidget>

namespace kvm::panels {

class MediaArea;

// One of the three pieces of an area's scrollbar: the top cap, the thumb
// or the bottom cap. Pressing any of them grabs the whole bar.
class ScrollPiece : public QWidget {
    Q_OBJECT
public:
    enum Kind { TopCap, Thumb, BottomCap };
    ScrollPiece(MediaArea* area, Kind kind, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    MediaArea* area_;
    Kind kind_;
};

}  // namespace kvm::panels

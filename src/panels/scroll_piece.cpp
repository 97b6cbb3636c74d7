/*
 * Draws one piece of an area's scrollbar and turns its clicks into scrolling. The thumb forwards
 * its press, move and release to the area's scroll drag. A cap scrolls one row on press, then
 * repeats through its timer until release or hide.
 */
#include "panels/scroll_piece.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "panels/media_area.h"
#include "ui/skin_palette.h"

namespace kvm::panels {

ScrollPiece::ScrollPiece(MediaArea* area, Kind kind, QWidget* parent) : QWidget(parent), area_(area), kind_(kind) {
    setCursor(Qt::ArrowCursor);
    // The thumb has no timer; repeat_ stays null for it, which hideEvent checks.
    if (kind_ != Thumb) {
        repeat_ = new QTimer(this);
        connect(repeat_, &QTimer::timeout, this, [this] {
            // The first timeout comes after the start delay, then the interval drops: held for 600
            // ms a cap steps at 0, 400, 480 and 560 ms.
            repeat_->setInterval(kRepeatIntervalMs);
            step();
        });
    }
}

// The top cap scrolls towards the start, the bottom cap towards the end.
void ScrollPiece::step() { area_->scrollRows(kind_ == TopCap ? -1 : 1); }

void ScrollPiece::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 0.5, -1.5, -0.5);
    if (kind_ == Thumb) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, skin::titleLight().lighter(115));
        g.setColorAt(1, skin::titleLight().darker(110));
        p.setPen(skin::titleDark());
        p.setBrush(g);
        p.drawRoundedRect(r.adjusted(0, 1, 0, -1), 3, 3);
        return;
    }
    p.setPen(skin::panelBorder());
    p.setBrush(QColor(232, 232, 232));
    p.drawRoundedRect(r, 3, 3);
    // A small arrow pointing away from the thumb.
    QPainterPath arrow;
    const qreal cx = r.center().x(), cy = r.center().y();
    // The sign flips the triangle: for the top cap the point is 2.5 above the centre and the base
    // 2.5 below, so it points up.
    const qreal d = kind_ == TopCap ? -2.5 : 2.5;
    arrow.moveTo(cx - 3.5, cy - d);
    arrow.lineTo(cx + 3.5, cy - d);
    arrow.lineTo(cx, cy + d);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(skin::titleDark());
    p.drawPath(arrow);
}

void ScrollPiece::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (kind_ == Thumb) {
        area_->scrollPressed(e);
        return;
    }
    step();
    // start() sets the interval back to the delay on every press, after the timeout handler
    // shortened it.
    repeat_->start(kRepeatDelayMs);
}

void ScrollPiece::mouseMoveEvent(QMouseEvent* e) {
    if (kind_ == Thumb) area_->scrollMoved(e);
}

void ScrollPiece::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (kind_ == Thumb) area_->scrollReleased();
    else repeat_->stop();
}

void ScrollPiece::hideEvent(QHideEvent*) {
    // A cap hidden while held (the area switched) must not scroll on.
    if (repeat_) repeat_->stop();
}

}  // namespace kvm::panels

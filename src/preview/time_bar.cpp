/*
 * Maps album frames to pixels and back with rounding, and draws a track, its played part, a tick
 * pair at each template start, and a round handle. A left press starts a drag. Each press or move
 * turns the pointer's x into a frame, moves the handle there and hands the frame to
 * `seekRequested`.
 */
#include "preview/time_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace kvm::preview {

int barX(int frame, int frames, int width, int margin) {
    // Example: width 216 and margin 8 give a span of 199. With 101 frames, frame 50 maps to
    // (50·199 + 50) / 100 = 100, so x = 108.
    const int span = std::max(1, width - 2 * margin - 1);
    // An empty or one-frame album puts the handle at the left margin.
    if (frames <= 1) return margin;
    const long long f = std::clamp(frame, 0, frames - 1);
    return margin + static_cast<int>((f * span + (frames - 1) / 2) / (frames - 1));
}

int barFrame(int x, int frames, int width, int margin) {
    if (frames <= 1) return 0;
    const int span = std::max(1, width - 2 * margin - 1);
    const long long offset = std::clamp(x - margin, 0, span);
    // The inverse, rounded: x = 108 gives offset 100 and (100·100 + 99) / 199 = 50.
    return static_cast<int>((offset * (frames - 1) + span / 2) / span);
}

TimeBar::TimeBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("xiangce_yulan_shijiantiao"));
    setMinimumHeight(24);
    setCursor(Qt::PointingHandCursor);
}

void TimeBar::setAlbum(int frames, std::vector<int> marks) {
    frames_ = frames;
    marks_ = std::move(marks);
    // The shown frame is clamped into the new album; an empty one gives 0.
    frame_ = std::clamp(frame_, 0, std::max(0, frames_ - 1));
    update();
}

void TimeBar::setFrame(int frame) {
    if (frame == frame_) return;
    frame_ = frame;
    update();
}

void TimeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int mid = height() / 2;
    const int left = kMargin, right = width() - kMargin - 1;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 70));
    p.drawRoundedRect(QRectF(left, mid - 3, right - left, 6), 3, 3);
    const int at = barX(frame_, frames_, width(), kMargin);
    p.setBrush(QColor(64, 156, 255));
    // At frame 0 the played part has zero width.
    p.drawRoundedRect(QRectF(left, mid - 3, at - left, 6), 3, 3);
    // Template starts: where the pictures change.
    p.setPen(QPen(QColor(230, 230, 230), 1));
    for (int mark : marks_) {
        const int x = barX(mark, frames_, width(), kMargin);
        p.drawLine(x, mid - 8, x, mid - 4);
        p.drawLine(x, mid + 4, x, mid + 8);
    }
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(64, 156, 255));
    p.drawEllipse(QPointF(at, mid), 6, 6);
}

void TimeBar::seekTo(int x) {
    const int frame = barFrame(x, frames_, width(), kMargin);
    // The handle moves at once, before the seek callback runs.
    setFrame(frame);
    if (seekRequested) seekRequested(frame);
}

void TimeBar::mousePressEvent(QMouseEvent* e) {
    // Clicks on an empty album are ignored, and only a left press starts a drag.
    if (e->button() != Qt::LeftButton || frames_ <= 0) return;
    dragging_ = true;
    seekTo(e->position().toPoint().x());
}

void TimeBar::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) seekTo(e->position().toPoint().x());
}

void TimeBar::mouseReleaseEvent(QMouseEvent* e) {
    if (dragging_ && e->button() == Qt::LeftButton) dragging_ = false;
}

}  // namespace kvm::preview

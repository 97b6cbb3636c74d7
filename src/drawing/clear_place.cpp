/*
 * Moves a box straight up or down to the nearest place just above or just below any taken
 * rectangle that keeps the gap and stays inside the frame, or leaves it where it is.
 */
#include "drawing/clear_place.h"

#include <cstdlib>
#include <optional>

namespace kvm {

namespace {

bool meetsAny(const QRect& box, const std::vector<QRect>& taken, int gap) {
    for (const QRect& t : taken)
        if (!t.isEmpty() && box.intersects(t.adjusted(0, -gap, 0, gap))) return true;
    return false;
}

}  // namespace

QRect placeClearOf(const QRect& box, const std::vector<QRect>& taken, const QRect& frame, int gap) {
    if (box.isEmpty() || !meetsAny(box, taken, gap)) return box;
    std::optional<QRect> best;
    const auto consider = [&](int top) {
        const QRect moved = box.translated(0, top - box.top());
        if (moved.top() < frame.top() || moved.bottom() > frame.bottom() || meetsAny(moved, taken, gap)) return;
        // On equal distances the first candidate found is kept.
        if (!best || std::abs(top - box.top()) < std::abs(best->top() - box.top())) best = moved;
    };
    for (const QRect& t : taken) {
        if (t.isEmpty()) continue;
        // The top t.top - gap - h puts the bottom at t.top - gap - 1, leaving exactly gap free
        // rows; the next line mirrors this below.
        consider(t.top() - gap - box.height());
        consider(t.bottom() + 1 + gap);
    }
    return best.value_or(box);
}

}  // namespace kvm

#include "ui/hint_placement.h"

namespace kvm {

QPoint itemHintPosition(QPoint cursor) { return {cursor.x() - 20, cursor.y() + 10}; }

QPoint textHintPosition(QPoint cursor, QSize window, const QRect& screen) {
    // Positions are measured from the screen's own corner so that a screen
    // that does not start at (0, 0) gets the same margins.
    int left = cursor.x() - screen.x() - 20;
    if (left < 0) left = 8;
    if (left + window.width() > screen.width()) left = screen.width() - window.width() - 5;

    const int below = cursor.y() - screen.y() + 10;
    int top = below;
    if (top < 0) top = 8;
    if (top + window.height() > screen.height()) top = below - window.height() - 12;
    return {screen.x() + left, screen.y() + top};
}

}  // namespace kvm

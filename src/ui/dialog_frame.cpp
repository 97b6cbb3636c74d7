#include "ui/dialog_frame.h"

#include <algorithm>

namespace kvm {

namespace {

// A band squeezed out by a dialog narrower than its fixed pieces keeps its
// position but collapses instead of getting a negative size.
QRect span(int left, int top, int width, int height) {
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

}  // namespace

DialogFrame layoutDialogFrame(const DialogFrameInput& in) {
    DialogFrame f;
    // The caption is a free-sized label; the band it may use runs from its
    // origin to the same margin on the right, one 12-pixel line high.
    f.title = span(10, 10, in.width - 20, 12);
    f.left = QRect(0, 0, in.leftWidth, in.titleHeight);
    f.right = QRect(in.width - in.rightWidth, 0, in.rightWidth, in.titleHeight);
    const int leftEnd = f.left.x() + f.left.width();
    f.middle = span(leftEnd, 0, f.right.x() - leftEnd, f.left.height());
    f.bottom = QRect(0, in.height - in.bottomHeight, in.width, in.bottomHeight);
    f.closeHot = f.right;
    return f;
}

}  // namespace kvm

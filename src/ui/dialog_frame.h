#pragma once

#include <QRect>

namespace kvm {

// The frame every dialog draws around itself.
struct DialogFrameInput {
    int width = 0, height = 0;       // dialog size
    int leftWidth = 170, titleHeight = 37;
    int rightWidth = 42;
    int bottomHeight = 5;
};

struct DialogFrame {
    QRect title;       // title text band: (10, 10), dialog width - 20 wide, 12 high (the font's pixel size)
    QRect left, middle, right, bottom, closeHot;
};

DialogFrame layoutDialogFrame(const DialogFrameInput& in);

}  // namespace kvm

#pragma once

#include <QImage>
#include <array>

namespace kvm::skin {

// The pieces of the window frames, cut once from the skin pictures: the
// main window's title bar and bottom strip, and the dialog frame.
struct MainSegments {
    QImage titleLeft, titleMiddle, bottomLeft, bottomMiddle, bottomEnd, bottomUnderColumn;
    // close, full screen, restore, start layout; each in normal, hover, pressed
    std::array<std::array<QImage, 3>, 4> buttons;
};

struct DialogSegments {
    QImage left, middle, bottom;
    std::array<QImage, 3> close;  // normal, hover, pressed
};

const MainSegments& mainSegments();
const DialogSegments& dialogSegments();

}  // namespace kvm::skin

/*
 * Cuts the frame pieces out of the drawn skin pictures once, on the first call of each accessor.
 * The pieces are kept in function-local statics, so later calls return the same images without
 * drawing again. Pieces that are stretched come from the normal picture only. Each button piece is
 * cut at one rectangle from all three state pictures.
 */
#include "ui/skin_segments.h"

#include "ui/skin_pictures.h"

namespace kvm::skin {

namespace {

QImage cut(const QImage& skin, int left, int top, int width, int height) { return skin.copy(left, top, width, height); }

}  // namespace

const MainSegments& mainSegments() {
    static const MainSegments segments = [] {
        MainSegments s;
        const QImage states[3] = {mainSkin(SkinState::Normal), mainSkin(SkinState::Hover), mainSkin(SkinState::Pressed)};
        const QImage& normal = states[0];
        const int h = normal.height();
        // Each title piece spans rows 2 to 61, the main title band.
        s.titleLeft = cut(normal, 4, 2, 330, 60);
        s.titleMiddle = cut(normal, 390, 2, 50, 60);
        s.bottomLeft = cut(normal, 20, h - 40, 710, 40);
        s.bottomMiddle = cut(normal, 800, h - 40, 30, 40);
        s.bottomEnd = cut(normal, 830, h - 40, 30, 40);
        s.bottomUnderColumn = cut(normal, 860, h - 40, 30, 40);
        // The order is close, full screen, restore, start layout, as in buttons. The rectangles
        // abut: 742 + 45 = 787, 787 + 34 = 821, 821 + 34 = 855 and 855 + 44 = 899, the picture's
        // right edge.
        const int rects[4][2] = {{855, 44}, {821, 34}, {787, 34}, {742, 45}};  // left, width
        for (int b = 0; b < 4; ++b)
            for (int state = 0; state < 3; ++state) s.buttons[b][state] = cut(states[state], rects[b][0], 2, rects[b][1], 60);
        return s;
    }();
    return segments;
}

const DialogSegments& dialogSegments() {
    static const DialogSegments segments = [] {
        DialogSegments s;
        const QImage states[3] = {dialogSkin(SkinState::Normal), dialogSkin(SkinState::Hover),
                                  dialogSkin(SkinState::Pressed)};
        const QImage& normal = states[0];
        s.left = cut(normal, 0, 0, 170, 37);
        s.middle = cut(normal, 390, 0, 50, 37);
        // This is the dialog's 5-row foot strip, taken from the bottom of the picture.
        s.bottom = cut(normal, 0, normal.height() - 5, 50, 5);
        // Column 857 is where dialogSkin draws its 42-column close button (899 - 42), so the cut
        // ends at the right edge.
        for (int state = 0; state < 3; ++state) s.close[state] = cut(states[state], 857, 0, 42, 37);
        return s;
    }();
    return segments;
}

}  // namespace kvm::skin

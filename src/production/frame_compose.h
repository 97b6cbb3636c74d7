#pragma once

#include <QImage>
#include <vector>

#include "drawing/frame_overlay.h"

namespace kvm {

// Lays a template picture over black into `composite` (of the same size),
// then the visible overlays in their order. Overlays draw in the album's
// 1920 x 1080 coordinates; a smaller composite (a preview) gets them scaled.
void composeFrame(const QImage& movie, const std::vector<FrameOverlay*>& overlays, QImage& composite);

}  // namespace kvm

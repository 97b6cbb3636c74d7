#include "production/effect_overlays.h"

namespace kvm {

std::vector<std::unique_ptr<FrameOverlay>> makePictureEffectOverlays(Board&, Board&, const WorkPaths&, QStringList*) {
    return {};
}

}  // namespace kvm

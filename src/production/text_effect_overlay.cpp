#include "production/effect_overlays.h"

namespace kvm {

std::vector<std::unique_ptr<FrameOverlay>> makeTextEffectOverlays(Board&, Board&, QStringList*) { return {}; }

}  // namespace kvm

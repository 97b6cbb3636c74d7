#pragma once

namespace kvm {

// The composite picture every frame is drawn in, whatever size the album is
// encoded at; overlays place themselves in these pixels.
constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;

}  // namespace kvm

#pragma once

#include <memory>

#include "player/pcm_sink.h"

namespace kvm::audio {

// Sound through a PulseAudio server (or PipeWire's PulseAudio service),
// talked to directly: every stream opens a connection of its own, so a
// server that went away and came back is used again at the next start.
// find() is false when no server answers.
std::unique_ptr<PcmOutput> makePulseOutput();

}  // namespace kvm::audio

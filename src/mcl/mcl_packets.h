#pragma once

#include "mcl/mcl_error.h"
#include "mcl/mcl_ffmpeg.h"

#include <functional>

namespace kvm::mcl {

// Receives each encoded packet; false stops the encoding with `failure` set.
using PacketSink = std::function<bool(AVPacket* packet, Failure* failure)>;

// Gives the encoder one frame (nullptr: the end) and hands every packet it
// has ready to the sink. `what` names the stream in error texts.
bool encodeAndDrain(AVCodecContext* encoder, const AVFrame* frame, AVPacket* packet, const PacketSink& sink,
                    const char* what, Failure* failure);

}  // namespace kvm::mcl

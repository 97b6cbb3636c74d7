#pragma once

#include "mcl/mcl_error.h"
#include "mcl/mcl_ffmpeg.h"

#include <string>

namespace kvm::mcl {

// Reads one JPEG frame file and decodes it. The file is read whole before
// the call returns, so the caller may rewrite it at once.
class FrameReader {
public:
    bool read(const std::string& path, AVFrame* picture, Failure* failure);

private:
    bool load(const std::string& path, Failure* failure);

    CodecPtr decoder_;
    PacketPtr packet_ = makePacket();
};

}  // namespace kvm::mcl

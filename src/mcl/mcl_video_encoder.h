#pragma once

#include "mcl/mcl_error.h"
#include "mcl/mcl_ffmpeg.h"
#include "mcl/mcl_packets.h"
#include "mcl/mcl_profile.h"
#include "mcl/mcl_scaler.h"

#include <vector>

namespace kvm::mcl {

// Scales pictures to the output size and encodes them, one time stamp per
// output frame, counting in frames of the output rate.
class VideoEncoder {
public:
    bool open(const VideoSettings& settings, Size size, bool globalHeader, Failure* failure);
    const AVCodecContext* context() const { return ctx_.get(); }

    // Sends the picture `copies` times (0 is allowed) as the next frames.
    bool encode(const AVFrame* picture, int64_t copies, const PacketSink& sink, Failure* failure);
    // Sends the frames the encoder still holds.
    bool flush(const PacketSink& sink, Failure* failure);

private:
    // Scales the picture into `area` of the output picture, black around it.
    bool convertIntoArea(const AVFrame* picture, const Area& area, Failure* failure);
    // Makes scaled_ a picture nobody else holds, without keeping its pixels.
    bool takeWritablePicture(Failure* failure);
    FramePtr newPicture() const;

    // Pictures the encoder held when scaled_ was needed again; they come
    // back into use once it lets go of them.
    static constexpr size_t kMaxSpares = 16;
    std::vector<FramePtr> spares_;

    CodecPtr ctx_;
    AVRational displayAspect_{0, 1};
    FramePtr scaled_;
    PacketPtr packet_ = makePacket();
    Scaler scaler_;
    int64_t nextPts_ = 0;
};

}  // namespace kvm::mcl

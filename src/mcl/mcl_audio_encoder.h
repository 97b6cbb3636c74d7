#pragma once

#include "mcl/mcl_audio_decoder.h"
#include "mcl/mcl_error.h"
#include "mcl/mcl_ffmpeg.h"
#include "mcl/mcl_packets.h"
#include "mcl/mcl_profile.h"

namespace kvm::mcl {

// Encodes stereo sound taken from a FIFO, frame by frame, filling with
// silence what the FIFO lacks. Time stamps count samples.
class AudioEncoder {
public:
    bool open(const AudioSettings& settings, bool globalHeader, Failure* failure);
    const AVCodecContext* context() const { return ctx_.get(); }
    SampleShape shape() const;
    AVAudioFifo* fifo() const { return fifo_.get(); }
    int frameSize() const { return frameSize_; }
    int64_t samplesEncoded() const { return nextPts_; }

    // Encodes `count` samples (at most frameSize; fewer only for the last frame).
    bool encode(int count, const PacketSink& sink, Failure* failure);
    bool flush(const PacketSink& sink, Failure* failure);

private:
    CodecPtr ctx_;
    FifoPtr fifo_;
    FramePtr frame_ = makeFrame();
    PacketPtr packet_ = makePacket();
    int frameSize_ = 0;
    int64_t nextPts_ = 0;
};

}  // namespace kvm::mcl

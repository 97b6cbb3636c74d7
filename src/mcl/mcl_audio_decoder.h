#pragma once

#include "mcl/mcl_error.h"
#include "mcl/mcl_ffmpeg.h"

#include <string>

namespace kvm::mcl {

// The sample shape the encoder wants; the decoder resamples to it.
struct SampleShape {
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    int sampleRate = 0;
    AVChannelLayout layout{};
};

// Decodes one music file into a FIFO of the encoder's sample shape.
class AudioDecoder {
public:
    AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    bool open(const std::string& path, const SampleShape& shape, Failure* failure);

    enum class Step { Samples, End, Error };
    // Adds the next decoded samples to the FIFO, or says the file has ended.
    Step decodeSome(AVAudioFifo* fifo, Failure* failure);

    // Samples decoded, at the file's own rate.
    int64_t samplesRead() const { return samplesRead_; }

    // The file's length in samples at its own rate; 0 when it cannot be read.
    static int64_t countSamples(const std::string& path);

private:
    bool resample(const AVFrame* in, AVAudioFifo* fifo, Failure* failure);

    std::string path_;
    SampleShape shape_;
    InputPtr input_;
    CodecPtr codec_;
    SwrPtr swr_;
    PacketPtr packet_ = makePacket();
    FramePtr frame_ = makeFrame();
    FramePtr converted_ = makeFrame();
    int stream_ = -1;
    bool inputDone_ = false;
    bool ended_ = false;
    int64_t samplesRead_ = 0;
};

}  // namespace kvm::mcl

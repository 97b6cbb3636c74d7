#pragma once

#include "mcl/mcl_audio_decoder.h"
#include "mcl/mcl_audio_encoder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvm::mcl {

// The album's sound: the music entries one after another, pulled as they
// are needed, resampled to the output's shape and encoded; silence where the
// music has run out.
class AudioTrack {
public:
    struct Hooks {
        // The file of entry `index`, or nullopt when the source has finished.
        std::function<std::optional<std::string>(int index)> askFile;
        // Entry `index` has been opened.
        std::function<void(int index)> opened;
        // A music file failed; true goes on without it.
        std::function<bool(const Failure&)> skip;
        std::function<bool()> stopRequested;
        // Called about once per second of sound while the music plays out.
        std::function<void()> tick;
    };

    explicit AudioTrack(Hooks hooks) : hooks_(std::move(hooks)) {}

    // Asks for the first entry; false when there is none (and so no sound).
    bool start();
    bool openEncoder(const AudioSettings& settings, bool globalHeader, Failure* failure);
    const AVCodecContext* context() const { return encoder_.context(); }

    // Encodes whole frames up to `total` samples at the output rate.
    bool encodeUntil(int64_t total, const PacketSink& sink, Failure* failure);
    // Ends the sound at `total` samples, or, with wholeMusic, at the end of
    // the music if that comes later; then flushes the encoder.
    bool finish(int64_t total, bool wholeMusic, const PacketSink& sink, Failure* failure);

    // Samples read from the music files, at their own rates.
    int64_t samplesRead() const { return samplesRead_ + (decoder_ ? decoder_->samplesRead() : 0); }

private:
    // Fills the FIFO to `count` samples unless the music ends first.
    bool fill(int count, Failure* failure);
    bool nextFile(Failure* failure);

    Hooks hooks_;
    AudioEncoder encoder_;
    std::unique_ptr<AudioDecoder> decoder_;
    std::optional<std::string> pending_;
    int nextIndex_ = 0;
    bool exhausted_ = false;
    int64_t samplesRead_ = 0;
};

}  // namespace kvm::mcl

/*
 * Chains the music entries, asked for by index through Hooks.askFile, into one encoded sound
 * track. start asks for entry 0 in advance so the caller knows whether there is any sound;
 * openEncoder must follow before anything is decoded, since each decoder is opened with the
 * encoder's shape. fill pulls decoded samples into the encoder's FIFO, moving to the next file at
 * each end of file and after each skipped error, until the source reports its end (exhausted_).
 * encodeUntil and finish take totals in samples at the output rate and encode whole frames,
 * leaving the short last frame to finish.
 */
#include "mcl/mcl_audio_track.h"

namespace kvm::mcl {

bool AudioTrack::start() {
    // The answer is held in pending_ until the first fill opens it, and the next entry asked for
    // is 1.
    pending_ = hooks_.askFile(0);
    nextIndex_ = 1;
    exhausted_ = !pending_;
    return pending_.has_value();
}

bool AudioTrack::openEncoder(const AudioSettings& settings, bool globalHeader, Failure* failure) {
    return encoder_.open(settings, globalHeader, failure);
}

bool AudioTrack::nextFile(Failure* failure) {
    if (decoder_) {
        // Samples of closed files are added up so samplesRead stays a total over all files.
        samplesRead_ += decoder_->samplesRead();
        decoder_.reset();
    }
    for (;;) {
        if (!pending_) {
            // Returns true without marking the source exhausted; fill's own stop check ends the
            // loop.
            if (hooks_.stopRequested()) return true;
            pending_ = hooks_.askFile(nextIndex_++);
            if (!pending_) {
                exhausted_ = true;
                return true;
            }
        }
        const std::string path = std::move(*pending_);
        pending_.reset();
        auto decoder = std::make_unique<AudioDecoder>();
        if (decoder->open(path, encoder_.shape(), failure)) {
            decoder_ = std::move(decoder);
            // nextIndex_ - 1 is the index of the file just opened, both for the entry asked in
            // start and for one asked above.
            hooks_.opened(nextIndex_ - 1);
            return true;
        }
        // The skip hook returns false when the error answer is stop; the failure set by open is
        // then passed up.
        if (!hooks_.skip(*failure)) return false;
    }
}

bool AudioTrack::fill(int count, Failure* failure) {
    AVAudioFifo* fifo = encoder_.fifo();
    // Stops early when a stop is requested, so the FIFO may hold fewer samples than asked for;
    // encode fills the gap with silence.
    while (av_audio_fifo_size(fifo) < count && !exhausted_) {
        if (hooks_.stopRequested()) return true;
        if (!decoder_) {
            if (!nextFile(failure)) return false;
            continue;
        }
        switch (decoder_->decodeSome(fifo, failure)) {
        case AudioDecoder::Step::Samples: break;
        case AudioDecoder::Step::End:
            if (!nextFile(failure)) return false;
            break;
        case AudioDecoder::Step::Error:
            if (!hooks_.skip(*failure)) return false;
            if (!nextFile(failure)) return false;
            break;
        }
    }
    return true;
}

bool AudioTrack::encodeUntil(int64_t total, const PacketSink& sink, Failure* failure) {
    const int frame = encoder_.frameSize();
    // Whole frames only: with frame 1152, nothing encoded and total 2000, one frame is encoded and
    // 848 samples are left for finish.
    while (encoder_.samplesEncoded() + frame <= total) {
        if (!fill(frame, failure)) return false;
        if (!encoder_.encode(frame, sink, failure)) return false;
    }
    return true;
}

bool AudioTrack::finish(int64_t total, bool wholeMusic, const PacketSink& sink, Failure* failure) {
    const int frame = encoder_.frameSize();
    // The music plays out past the video while whole frames remain; a partial frame left in the
    // FIFO ends the loop.
    if (wholeMusic) {
        const int64_t second = encoder_.context()->sample_rate;
        int64_t nextTick = encoder_.samplesEncoded() + second;
        while (!hooks_.stopRequested()) {
            if (!fill(frame, failure)) return false;
            if (av_audio_fifo_size(encoder_.fifo()) < frame) break;
            if (!encoder_.encode(frame, sink, failure)) return false;
            if (encoder_.samplesEncoded() >= nextTick) {
                hooks_.tick();
                nextTick += second;
            }
        }
        if (!hooks_.stopRequested())
            total = std::max(total, encoder_.samplesEncoded() + av_audio_fifo_size(encoder_.fifo()));
    }
    if (!encodeUntil(total, sink, failure)) return false;
    const int64_t rest = total - encoder_.samplesEncoded();
    // The short last frame: after 1152 of 2000 samples, rest is 848.
    if (rest > 0) {
        if (!fill(int(rest), failure)) return false;
        if (!encoder_.encode(int(rest), sink, failure)) return false;
    }
    return encoder_.flush(sink, failure);
}

}  // namespace kvm::mcl

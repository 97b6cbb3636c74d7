#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "player/pcm_sink.h"

namespace kvm::test {

// A sound device made of a clock: it plays what it was given at the format's
// rate in real time, counts the sample frames played and the frames it had
// to leave silent because its queue was empty (the gaps a listener hears),
// and can be made to go away and come back like a sound server, or to stall
// like a slow one (it plays nothing for a while, then goes on where it was).
class CountingOutput : public audio::PcmOutput {
public:
    struct Counts {
        qint64 played = 0;   // sample frames played
        qint64 starved = 0;  // sample frames of silence inside the song
        int opened = 0;      // streams opened
    };

    bool find(audio::PcmFormat*) override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->present;
    }

    std::unique_ptr<audio::PcmSink> open(const audio::PcmFormat& format) override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->present) return nullptr;
        ++state_->opened;
        state_->stream = std::make_shared<Stream>(format);
        return std::make_unique<Sink>(state_, state_->stream);
    }

    // The server goes away: the open stream stops playing and reports the loss.
    void goAway() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->stream) state_->stream->advance();
        state_->present = false;
        if (state_->stream) state_->stream->gone = true;
    }
    void comeBack() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->present = true;
    }

    // The open stream stops playing without an error, and goes on.
    void stall() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->stream) return;
        state_->stream->advance();
        state_->stream->stalled = true;
        state_->stream->stalledAt = Clock::now();
        state_->stream->stallSeenMs = 0;
    }
    void resume() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->stream || !state_->stream->stalled) return;
        state_->stream->stalled = false;
        state_->stream->startedAt += Clock::now() - state_->stream->stalledAt;
    }
    // How long into the stall the player last asked what was played: the
    // stall as the player has seen it.
    qint64 stallSeenMs() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->stream ? state_->stream->stallSeenMs : 0;
    }

    // Over every stream opened so far, brought up to now.
    Counts counts() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->stream) state_->stream->advance();
        Counts c = state_->past;
        if (state_->stream) {
            c.played += state_->stream->played;
            c.starved += state_->stream->starved;
        }
        c.opened = state_->opened;
        return c;
    }
    int rate() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->stream ? state_->stream->format.rate : 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr qint64 kQueueMs = 300;

    struct Stream {
        explicit Stream(const audio::PcmFormat& f) : format(f) {}
        // Plays what the elapsed time asks for since the first write.
        void advance() {
            if (!started || gone || stalled) return;
            const qint64 us =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - startedAt).count();
            const qint64 due = us * format.rate / 1000000 - played - starved;
            if (due <= 0) return;
            const qint64 take = std::min(due, queued);
            played += take;
            queued -= take;
            starved += due - take;
        }
        audio::PcmFormat format;
        bool started = false;
        bool gone = false;
        bool stalled = false;
        Clock::time_point startedAt;
        Clock::time_point stalledAt;
        qint64 stallSeenMs = 0;
        qint64 queued = 0;
        qint64 played = 0;
        qint64 starved = 0;
    };

    struct State {
        mutable std::mutex mutex;
        bool present = true;
        int opened = 0;
        std::shared_ptr<Stream> stream;
        Counts past;
    };

    class Sink : public audio::PcmSink {
    public:
        Sink(std::shared_ptr<State> state, std::shared_ptr<Stream> stream)
            : state_(std::move(state)), stream_(std::move(stream)) {}
        ~Sink() override {
            std::lock_guard<std::mutex> lock(state_->mutex);
            stream_->advance();
            // The end of a stream is not a gap: what was queued is dropped.
            state_->past.played += stream_->played;
            state_->past.starved += stream_->starved;
            if (state_->stream == stream_) state_->stream.reset();
        }
        qint64 bytesFree() override {
            std::lock_guard<std::mutex> lock(state_->mutex);
            stream_->advance();
            const qint64 capacity = kQueueMs * stream_->format.rate / 1000;
            return std::max<qint64>(0, capacity - stream_->queued) * stream_->format.bytesPerFrame();
        }
        qint64 write(const char*, qint64 length) override {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (stream_->gone) return 0;
            stream_->advance();
            if (!stream_->started) {
                stream_->started = true;
                stream_->startedAt = Clock::now();
            }
            stream_->queued += length / stream_->format.bytesPerFrame();
            return length;
        }
        qint64 processedUs() override {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (stream_->stalled)
                stream_->stallSeenMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stream_->stalledAt).count();
            stream_->advance();
            return stream_->played * 1000000 / stream_->format.rate;
        }
        bool idle() override {
            std::lock_guard<std::mutex> lock(state_->mutex);
            stream_->advance();
            return stream_->started && stream_->queued == 0;
        }
        bool lost() override {
            std::lock_guard<std::mutex> lock(state_->mutex);
            return stream_->gone;
        }

    private:
        std::shared_ptr<State> state_;
        std::shared_ptr<Stream> stream_;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kvm::test

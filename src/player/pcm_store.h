#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace kvm::audio {

struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// The decoded song, shared between the decoding thread (which appends), the
// feeding thread (which copies it to the sound device) and the player. The
// decoding thread owns the FFmpeg contexts.
class PcmStore {
public:
    ~PcmStore() { cancelAndJoin(); }

    void cancelAndJoin() {
        cancel_ = true;
        if (worker_.joinable()) worker_.join();
    }

    // Output shape, fixed before decoding starts.
    int rate = 44100;
    int channels = 2;
    int bytesPerSample = 2;
    bool floatSamples = false;
    int bytesPerFrame() const { return channels * bytesPerSample; }

    qint64 bytes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return data_.size();
    }
    bool done() const { return done_; }
    qint64 inputFrames() const { return inputFrames_; }
    int inputRate = 0;

    // Copies up to `max` bytes from `offset`; returns how many.
    qint64 copy(qint64 offset, char* out, qint64 max) const {
        std::lock_guard<std::mutex> lock(mutex_);
        const qint64 n = std::clamp<qint64>(data_.size() - offset, 0, max);
        if (n > 0) memcpy(out, data_.constData() + offset, size_t(n));
        return n;
    }

    qint64 msForBytes(qint64 b) const { return b / bytePerFrameOr1() * 1000 / rate; }
    qint64 bytesForMs(qint64 ms) const { return ms * rate / 1000 * bytePerFrameOr1(); }

    // Set up by the player's open(): the decoder and the first decoded samples.
    std::unique_ptr<AVFormatContext, InputClose> input;
    std::unique_ptr<AVCodecContext, CodecFree> codec;
    std::unique_ptr<SwrContext, SwrFree> swr;
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    int stream = -1;
    bool inputDone = false;

    enum class Step { Samples, End, Error };
    Step decodeSome();
    void start(std::function<void(QString)> onProblem) {
        onProblem_ = std::move(onProblem);
        worker_ = std::thread([this] { run(); });
    }
    void finishNow() { done_ = true; }

private:
    int bytePerFrameOr1() const { return std::max(1, bytesPerFrame()); }
    bool append(const AVFrame* in);
    void run();

    mutable std::mutex mutex_;
    QByteArray data_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<qint64> inputFrames_{0};
    std::thread worker_;
    std::function<void(QString)> onProblem_;
    int decodeErrors_ = 0;
};

}  // namespace kvm::audio

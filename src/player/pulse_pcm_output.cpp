/*
 * Plays PCM through a PulseAudio server driven by a threaded main loop. Each sink owns a
 * Connection of its own: the constructor starts the event thread and connects the context,
 * openStream() then creates and connects a playback stream, and PulseSink forwards free-space
 * queries, writes and clock reads to it while counting the bytes accepted. Every Connection method
 * takes the main-loop lock before touching the context or stream, and waitFor() briefly drops that
 * lock so the event thread can advance their states. PulseOutput::find() only checks that a
 * connection comes up; open() builds connection and stream together and returns null when either
 * fails.
 */
#include "player/pulse_pcm_output.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace kvm::audio {

namespace {

// Milliseconds queued at the server; see the device output for why.
constexpr int kQueueMs = 300;
// Longest wait for the server to accept a connection or a stream.
constexpr int kConnectTimeoutMs = 3000;

// One connection to the server with its own event thread. Every call into
// the library holds the event thread's lock.
class Connection {
public:
    // Each failure returns early with ready_ still false, so a missing server leaves a Connection
    // whose openStream() refuses. PA_CONTEXT_NOAUTOSPAWN means no server is started on demand; the
    // wait ends on READY (1), on any failed or terminated state (-1), or at the connect timeout.
    Connection() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) return;
        Lock lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Kalvimo2017");
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
        ready_ = waitFor([this] {
            const pa_context_state_t s = pa_context_get_state(context_);
            return s == PA_CONTEXT_READY ? 1 : (PA_CONTEXT_IS_GOOD(s) ? 0 : -1);
        });
    }
    // The event thread is stopped first, so the disconnect and unref calls below run while it no
    // longer handles these objects; the loop is freed last because the context was created on its
    // API.
    ~Connection() {
        if (loop_) pa_threaded_mainloop_stop(loop_);
        if (stream_) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_threaded_mainloop_free(loop_);
    }

    bool ready() const { return ready_; }

    // Float output becomes 32-bit little-endian float and anything else 16-bit little-endian. An
    // invalid spec, such as zero channels or a zero rate, returns false before any stream is
    // created.
    bool openStream(const PcmFormat& format) {
        if (!ready_) return false;
        Lock lock(loop_);
        pa_sample_spec sampleFormat;
        sampleFormat.format = format.floatSamples ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S16LE;
        sampleFormat.rate = uint32_t(format.rate);
        sampleFormat.channels = uint8_t(format.channels);
        if (!pa_sample_spec_valid(&sampleFormat)) return false;
        stream_ = pa_stream_new(context_, "Kalvimo2017", &sampleFormat, nullptr);
        if (!stream_) return false;
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        // The target length asks the server to hold about kQueueMs of audio: at 44100 Hz stereo
        // 16-bit, 300 * 44100 / 1000 = 13230 frames times 4 bytes = 52920 bytes. The fields set to
        // -1 leave the server's defaults.
        attr.tlength = uint32_t(qint64(kQueueMs) * format.rate / 1000 * format.bytesPerFrame());
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        // ADJUST_LATENCY lets the server size its buffering from the requested tlength; the two
        // timing flags keep pa_stream_get_time() updated and interpolated between server reports,
        // so playedUs() advances smoothly.
        const auto flags =
            pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) return false;
        return waitFor([this] {
            const pa_stream_state_t s = pa_stream_get_state(stream_);
            return s == PA_STREAM_READY ? 1 : (PA_STREAM_IS_GOOD(s) ? 0 : -1);
        });
    }

    // A size of (size_t)-1 is the library's error value and is reported as no room; a dead stream
    // also reports zero, so the caller simply finds nothing to write.
    qint64 writable() {
        Lock lock(loop_);
        if (!alive()) return 0;
        const size_t n = pa_stream_writable_size(stream_);
        return n == size_t(-1) ? 0 : qint64(n);
    }
    // Either the whole block is queued and its length returned, or 0 is returned when the stream
    // is gone or the write is refused; no partial count is ever reported.
    qint64 write(const char* data, qint64 length) {
        Lock lock(loop_);
        if (!alive() || pa_stream_write(stream_, data, size_t(length), nullptr, 0, PA_SEEK_RELATIVE) < 0) return 0;
        return length;
    }
    // The last good reading is kept in lastUs_, so a failed time query or a lost stream returns
    // the previous position instead of dropping to zero.
    qint64 playedUs() {
        Lock lock(loop_);
        pa_usec_t t = 0;
        if (alive() && pa_stream_get_time(stream_, &t) == 0) lastUs_ = qint64(t);
        return lastUs_;
    }
    // Expects the caller to hold the loop lock; lost() is the locking wrapper for callers outside
    // the class.
    bool alive() const {
        return context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) && stream_ &&
               PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
    }
    bool lost() {
        Lock lock(loop_);
        return !alive();
    }

private:
    // Scoped guard: the lock is released when the guard leaves scope, so every early return in the
    // methods above still unlocks.
    struct Lock {
        explicit Lock(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
        ~Lock() { pa_threaded_mainloop_unlock(loop); }
        pa_threaded_mainloop* loop;
    };

    // Called with the lock held; lets the event thread run while waiting.
    template <typename State>
    bool waitFor(State state) {
        // The state callback returns 1 for done, -1 for failed and 0 for pending; polling every 2
        // ms with the lock released lets the event thread process server messages, and
        // kConnectTimeoutMs bounds the whole wait.
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const int s = state();
            if (s != 0) return s > 0;
            if (waited.elapsed() > kConnectTimeoutMs) return false;
            pa_threaded_mainloop_unlock(loop_);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pa_threaded_mainloop_lock(loop_);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool ready_ = false;
    qint64 lastUs_ = 0;
};

// Counts only the bytes the connection accepted in written_, so idle() compares the server's clock
// against what was really queued.
class PulseSink : public PcmSink {
public:
    PulseSink(std::unique_ptr<Connection> c, const PcmFormat& f) : connection_(std::move(c)), format_(f) {}
    qint64 bytesFree() override { return connection_->writable(); }
    qint64 write(const char* data, qint64 length) override {
        const qint64 n = connection_->write(data, length);
        written_ += n;
        return n;
    }
    qint64 processedUs() override { return connection_->playedUs(); }
    bool idle() override {
        // Bytes written become microseconds of audio: 176400 bytes at 44100 Hz stereo 16-bit are
        // 44100 frames, 1000000 us; the sink is idle once the played time reaches that.
        const qint64 writtenUs = written_ / format_.bytesPerFrame() * 1000000 / format_.rate;
        return processedUs() >= writtenUs;
    }
    bool lost() override { return connection_->lost(); }

private:
    std::unique_ptr<Connection> connection_;
    PcmFormat format_;
    qint64 written_ = 0;
};

class PulseOutput : public PcmOutput {
public:
    // A server answers: it plays any rate and channel count it is given.
    bool find(PcmFormat*) override { return Connection().ready(); }
    // A fresh Connection per stream means a server that restarted is reached at the next open; on
    // failure the Connection is destroyed here and null returned.
    std::unique_ptr<PcmSink> open(const PcmFormat& format) override {
        auto connection = std::make_unique<Connection>();
        if (!connection->openStream(format)) return nullptr;
        return std::make_unique<PulseSink>(std::move(connection), format);
    }
};

}  // namespace

std::unique_ptr<PcmOutput> makePulseOutput() { return std::make_unique<PulseOutput>(); }

}  // namespace kvm::audio

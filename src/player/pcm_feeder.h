#pragma once

#include <QThread>
#include <atomic>
#include <memory>

#include "player/pcm_sink.h"

class QTimer;

namespace kvm::audio {

class PcmStore;

// Keeps a sound device's queue filled from a thread of its own, so that a
// window that stops answering for a while (a slow paint, a modal box, a busy
// machine) does not stop the sound. The window thread starts and stops it
// and reads what it publishes; all device calls happen on the feeding thread.
class PcmFeeder {
public:
    explicit PcmFeeder(PcmOutput& output);
    ~PcmFeeder();
    PcmFeeder(const PcmFeeder&) = delete;
    PcmFeeder& operator=(const PcmFeeder&) = delete;

    // Opens a stream and plays `pcm` from `fromMs`; false when the device
    // refused the stream. Returns once the first samples are queued.
    bool start(std::shared_ptr<PcmStore> pcm, const PcmFormat& format, qint64 fromMs);
    // Drops the stream and what it had queued.
    void stop();

    bool running() const { return running_; }
    // Milliseconds of the song played since start(), as the device counts.
    qint64 playedMs() const { return playedMs_; }
    // Milliseconds (steady clock) since the device last reported progress:
    // after a loss, how long the song has gone on without being heard.
    qint64 msSinceProgress() const;
    // The device went away while playing; the stream is dropped.
    bool lost() const { return lost_; }
    // Everything up to the end of the song has been played.
    bool finished() const { return finished_; }
    // Steady-clock milliseconds of the first samples queued since start(),
    // -1 before.
    qint64 firstWriteAt() const { return firstWriteAt_; }
    static qint64 steadyNowMs();

private:
    class Worker;
    QThread thread_;
    Worker* worker_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<qint64> playedMs_{0};
    std::atomic<qint64> progressAt_{0};
    std::atomic<bool> lost_{false};
    std::atomic<bool> finished_{false};
    std::atomic<qint64> firstWriteAt_{-1};
};

}  // namespace kvm::audio

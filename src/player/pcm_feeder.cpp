#include "player/pcm_feeder.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <chrono>

#include "player/pcm_store.h"

namespace kvm::audio {

namespace {

// Often enough that a queue of a few hundred milliseconds never runs dry
// even when a tick comes late.
constexpr int kFeedIntervalMs = 5;
// A sound server on a busy machine can play nothing for a few seconds and
// then go on: a stream is lost when its connection closes or it fails, not
// when it is slow. Only one that keeps sound queued and plays none of it
// for this long without a word (a server that hangs) is taken as gone.
constexpr qint64 kHungMs = 15000;

qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

class PcmFeeder::Worker : public QObject {
public:
    Worker(PcmFeeder& owner, PcmOutput& output) : owner_(owner), output_(output) {}

    // Runs on the feeding thread.
    bool start(std::shared_ptr<PcmStore> pcm, const PcmFormat& format, qint64 fromMs) {
        stop();
        if (!timer_) {
            timer_ = new QTimer(this);
            timer_->setTimerType(Qt::PreciseTimer);
            timer_->setInterval(kFeedIntervalMs);
            QObject::connect(timer_, &QTimer::timeout, this, [this] { tick(); });
        }
        sink_ = output_.open(format);
        if (!sink_) return false;
        pcm_ = std::move(pcm);
        frameBytes_ = format.bytesPerFrame();
        startOffset_ = pcm_->bytesForMs(fromMs);
        feedOffset_ = startOffset_;
        lastProcessedUs_ = 0;
        owner_.playedMs_ = 0;
        owner_.progressAt_ = steadyMs();
        owner_.lost_ = false;
        owner_.finished_ = false;
        owner_.firstWriteAt_ = -1;
        owner_.running_ = true;
        feed();
        timer_->start();
        return true;
    }

    void stop() {
        if (timer_) timer_->stop();
        sink_.reset();
        pcm_.reset();
        owner_.running_ = false;
    }

private:
    void feed() {
        const qint64 room = sink_->bytesFree() / frameBytes_ * frameBytes_;
        if (room <= 0) return;
        if (chunk_.size() < room) chunk_.resize(room);
        const qint64 got = pcm_->copy(feedOffset_, chunk_.data(), room) / frameBytes_ * frameBytes_;
        if (got <= 0) return;
        const qint64 written = sink_->write(chunk_.constData(), got);
        if (written > 0) {
            feedOffset_ += written;
            if (owner_.firstWriteAt_ < 0) owner_.firstWriteAt_ = steadyMs();
        }
    }

    void tick() {
        if (!sink_) return;
        if (sink_->lost()) return loseDevice();
        feed();
        const qint64 processedUs = sink_->processedUs();
        const qint64 now = steadyMs();
        if (processedUs != lastProcessedUs_) {
            lastProcessedUs_ = processedUs;
            owner_.playedMs_ = processedUs / 1000;
            owner_.progressAt_ = now;
        }
        const bool allFed = pcm_->done() && feedOffset_ >= pcm_->bytes();
        const qint64 fedMs = pcm_->msForBytes(feedOffset_ - startOffset_);
        if (allFed && (sink_->idle() || processedUs / 1000 >= fedMs)) {
            owner_.finished_ = true;
            stop();
            return;
        }
        if (!sink_->idle() && now - owner_.progressAt_ > kHungMs) {
            // Nothing was heard while it hung: the song goes on from what
            // was played, not from where the wait began.
            owner_.progressAt_ = now;
            loseDevice();
        }
    }

    void loseDevice() {
        owner_.lost_ = true;
        stop();
    }

    PcmFeeder& owner_;
    PcmOutput& output_;
    QTimer* timer_ = nullptr;
    std::unique_ptr<PcmSink> sink_;
    std::shared_ptr<PcmStore> pcm_;
    QByteArray chunk_;
    int frameBytes_ = 4;
    qint64 startOffset_ = 0;
    qint64 feedOffset_ = 0;
    qint64 lastProcessedUs_ = 0;
};

PcmFeeder::PcmFeeder(PcmOutput& output) {
    thread_.setObjectName(QStringLiteral("sound feeder"));
    worker_ = new Worker(*this, output);
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start(QThread::TimeCriticalPriority);
}

PcmFeeder::~PcmFeeder() {
    stop();
    thread_.quit();
    thread_.wait();
}

bool PcmFeeder::start(std::shared_ptr<PcmStore> pcm, const PcmFormat& format, qint64 fromMs) {
    bool ok = false;
    QMetaObject::invokeMethod(
        worker_, [&] { ok = worker_->start(std::move(pcm), format, fromMs); }, Qt::BlockingQueuedConnection);
    return ok;
}

void PcmFeeder::stop() {
    if (!thread_.isRunning()) return;
    QMetaObject::invokeMethod(worker_, [this] { worker_->stop(); }, Qt::BlockingQueuedConnection);
}

qint64 PcmFeeder::msSinceProgress() const { return steadyMs() - progressAt_; }

qint64 PcmFeeder::steadyNowMs() { return steadyMs(); }

}  // namespace kvm::audio

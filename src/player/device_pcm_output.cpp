#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <atomic>
#include <mutex>

#include "player/pcm_sink.h"
#include "player/pulse_pcm_output.h"

namespace kvm::audio {

namespace {

// Milliseconds queued in the device: the feeding thread tops it up every few
// milliseconds, so this only has to cover that thread being held up by a busy
// machine; pause and seek drop the queue, so it costs no answer time.
constexpr int kQueueMs = 300;

QAudioFormat qtFormat(const PcmFormat& f) {
    QAudioFormat q;
    q.setSampleRate(f.rate);
    q.setChannelCount(f.channels);
    q.setSampleFormat(f.floatSamples ? QAudioFormat::Float : QAudioFormat::Int16);
    return q;
}

class DeviceSink : public PcmSink {
public:
    DeviceSink(const QAudioDevice& device, const PcmFormat& format) : sink_(device, qtFormat(format)) {
        sink_.setBufferSize(int(qint64(kQueueMs) * format.rate / 1000 * format.bytesPerFrame()));
        io_ = sink_.start();
    }
    ~DeviceSink() override { sink_.stop(); }

    bool started() const { return io_ && sink_.error() == QAudio::NoError; }

    qint64 bytesFree() override { return sink_.bytesFree(); }
    qint64 write(const char* data, qint64 length) override { return io_ ? io_->write(data, length) : 0; }
    qint64 processedUs() override { return sink_.processedUSecs(); }
    bool idle() override { return sink_.state() == QAudio::IdleState; }
    bool lost() override {
        const QAudio::Error e = sink_.error();
        return !io_ || (e != QAudio::NoError && e != QAudio::UnderrunError) || sink_.state() == QAudio::StoppedState;
    }

private:
    QAudioSink sink_;
    QIODevice* io_ = nullptr;
};

class QtDeviceOutput : public PcmOutput {
public:
    bool find(PcmFormat* format) override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            device_ = device;
        }
        if (device.isNull()) return false;
        if (device.isFormatSupported(qtFormat(*format))) return true;
        const QAudioFormat preferred = device.preferredFormat();
        format->rate = preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000;
        format->channels = std::clamp(preferred.channelCount(), 1, 2);
        format->floatSamples = false;
        if (!device.isFormatSupported(qtFormat(*format))) format->floatSamples = true;
        return true;
    }

    std::unique_ptr<PcmSink> open(const PcmFormat& format) override {
        QAudioDevice device;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            device = device_;
        }
        if (device.isNull()) return nullptr;
        auto sink = std::make_unique<DeviceSink>(device, format);
        if (!sink->started()) return nullptr;
        return sink;
    }

private:
    std::mutex mutex_;
    QAudioDevice device_;
};

// The sound server when one answers, else the device Qt finds. Qt's own
// connection to the server is made once per process and not made again
// after the server has gone, so the server is asked directly first.
class DeviceOutput : public PcmOutput {
public:
    bool find(PcmFormat* format) override {
        if (pulse_->find(format)) chosen_ = pulse_.get();
        else if (qt_.find(format)) chosen_ = &qt_;
        else chosen_ = nullptr;
        return chosen_ != nullptr;
    }
    std::unique_ptr<PcmSink> open(const PcmFormat& format) override {
        PcmOutput* chosen = chosen_;
        return chosen ? chosen->open(format) : nullptr;
    }

private:
    std::unique_ptr<PcmOutput> pulse_ = makePulseOutput();
    QtDeviceOutput qt_;
    std::atomic<PcmOutput*> chosen_{nullptr};
};

}  // namespace

std::unique_ptr<PcmOutput> makeDeviceOutput() { return std::make_unique<DeviceOutput>(); }

}  // namespace kvm::audio

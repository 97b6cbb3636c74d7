#pragma once

#include <QtGlobal>
#include <memory>

namespace kvm::audio {

struct PcmFormat {
    int rate = 44100;
    int channels = 2;
    bool floatSamples = false;  // 32-bit float, else 16-bit integer
    int bytesPerFrame() const { return channels * (floatSamples ? 4 : 2); }
};

// One opened stream to a sound device. Every call comes from the feeding
// thread that opened it, never from the window's thread.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Room in the device's queue, in bytes.
    virtual qint64 bytesFree() = 0;
    // Queues up to `length` bytes; returns how many were taken.
    virtual qint64 write(const char* data, qint64 length) = 0;
    // Microseconds of sound the device has played since it was opened.
    virtual qint64 processedUs() = 0;
    // Whether the queue has run empty (everything written was played).
    virtual bool idle() = 0;
    // The device or the sound server went away; nothing more will be played.
    virtual bool lost() = 0;
};

// Where the sound goes: a sound device, or in tests a sink of their own.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    // Window thread, before every start: whether a device is there now, with
    // `format` changed to the closest one it takes.
    virtual bool find(PcmFormat* format) = 0;
    // Feeding thread: opens a stream on the device found last; null when it
    // refuses.
    virtual std::unique_ptr<PcmSink> open(const PcmFormat& format) = 0;
};

// The system's default sound output through Qt Multimedia.
std::unique_ptr<PcmOutput> makeDeviceOutput();

}  // namespace kvm::audio

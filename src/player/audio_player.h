#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "player/pcm_sink.h"

class QTimer;

namespace kvm::audio {

class PcmFeeder;
class PcmStore;

// The one player every preview uses. A song is decoded with FFmpeg on a
// worker thread into 16-bit PCM (or 32-bit float when the device wants it)
// while it already plays, and a feeding thread of its own hands it to the
// sound device, so the sound goes on while the window is busy. The position
// follows the samples the device has played, so lyric lines stay with what
// is heard. Without an audio device (headless, CI, virtual displays), when
// the device refuses to start or when it goes away while playing, the same
// clock runs silently at real speed from where it was.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class Output { Device, Silent };

    explicit AudioPlayer(QObject* parent = nullptr);
    // Silent: never touches an audio device (tests, benchmarks).
    explicit AudioPlayer(Output output, QObject* parent = nullptr);
    // Plays into `output` instead of the system's sound device (tests).
    explicit AudioPlayer(std::unique_ptr<PcmOutput> output, QObject* parent = nullptr);
    ~AudioPlayer() override;

    // Stops whatever played and opens `file`; false with a message in
    // Chinese naming the file when it is missing or holds no decodable
    // sound. The player is then stopped at 0.
    bool open(const QString& file, QString* problem);
    // Forgets the file (stops first).
    void close();
    bool isOpen() const;
    QString fileName() const { return file_; }

    void play();
    void pause();
    // Back to the beginning, not playing.
    void stop();
    void seek(qint64 ms);

    qint64 positionMs() const;
    // The song's length: the MP3 frames' own count when the file is an MP3
    // (the same measure the album uses), else the container's duration.
    qint64 lengthMs() const;
    bool isPlaying() const { return playing_; }
    // Whether the open song goes to an audio device; false before a song is
    // opened and when the clock runs silently. Every play() looks for the
    // device again, so one that comes back is found without a restart.
    bool hasSound() const { return sound_; }

    // How much of the song is decoded so far, and whether decoding is done.
    qint64 decodedMs() const;
    bool decodingDone() const;
    // Sample frames decoded in all, at the file's own sample rate; final once
    // decodingDone().
    qint64 decodedFrames() const;
    int sampleRate() const;

    // The silent clock reads this (milliseconds, steady); by default a
    // monotonic clock. Tests put a clock of their own here.
    void setSilentClock(std::function<qint64()> nowMs);
    // Milliseconds from play() until the first PCM went to the device (or,
    // silently, until decoded PCM was there); -1 before.
    qint64 firstBufferDelayMs() const;

public slots:
    // Notices the end of the song and a device that went away; a timer calls
    // it while playing, tests with their own clock may call it directly.
    void poll();

signals:
    void finished();  // reached the end
    void problem(const QString& text);

private:
    bool startDevice(qint64 fromMs);
    void stopDevice();
    void goOnSilently(qint64 fromMs);
    qint64 devicePositionMs() const;
    qint64 silentNow() const;
    qint64 endMs() const;
    void reachedEnd();

    std::unique_ptr<PcmOutput> output_;  // null: always silent
    std::unique_ptr<PcmFeeder> feeder_;  // made at the first play with a device
    bool sound_ = false;
    bool feeding_ = false;  // the current play goes through the feeder
    QString file_;
    qint64 lengthMs_ = 0;
    std::shared_ptr<PcmStore> pcm_;
    PcmFormat format_;
    qint64 deviceBaseMs_ = 0;    // song time where the device's played time starts
    bool playing_ = false;
    qint64 pausedAtMs_ = 0;      // position while not playing
    qint64 silentStartNow_ = 0;  // clock reading when the silent clock started
    qint64 silentStartPos_ = 0;
    std::function<qint64()> clock_;
    QElapsedTimer monotonic_;
    QTimer* pump_ = nullptr;
    qint64 playedAt_ = 0;  // steady clock at play()
    qint64 silentFirstBufferMs_ = -1;
    bool decodeProblemShown_ = false;
};

}  // namespace kvm::audio

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAudioSink;
class QIODevice;
class QTimer;

namespace kvm::audio {

class PcmStore;

// The one player every preview uses. A song is decoded with FFmpeg on a
// worker thread into 16-bit PCM (or 32-bit float when the device wants it)
// while it already plays, and fed to a QAudioSink. The position follows the
// samples the device has processed, so lyric lines stay with what is heard.
// Without an audio device (headless, CI, virtual displays) or when the
// device refuses to start, the same clock runs silently at real speed.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class Output { Device, Silent };

    explicit AudioPlayer(QObject* parent = nullptr);
    // Silent: never touches an audio device (tests, benchmarks).
    explicit AudioPlayer(Output output, QObject* parent = nullptr);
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
    // opened and when the clock runs silently.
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
    // When the clock last handed PCM to the device (or, silently, when the
    // first decoded PCM was there after play()): ms since play(), -1 before.
    qint64 firstBufferDelayMs() const { return firstBufferDelayMs_; }

public slots:
    // Feeds the device and notices the end of the song; a timer calls it
    // while playing, tests with their own clock may call it directly.
    void poll();

signals:
    void finished();  // reached the end
    void problem(const QString& text);

private:
    void startSink(qint64 fromMs);
    void stopSink();
    void fallBackToSilence(const QString& why);
    qint64 silentNow() const;
    qint64 endMs() const;
    void feed();

    Output output_;
    bool sound_ = false;
    QString file_;
    qint64 lengthMs_ = 0;
    std::shared_ptr<PcmStore> pcm_;
    QAudioSink* sink_ = nullptr;
    QIODevice* sinkDevice_ = nullptr;
    qint64 sinkBaseMs_ = 0;      // song time where the sink's processed time starts
    qint64 feedOffset_ = 0;      // next PCM byte to hand to the sink
    bool playing_ = false;
    qint64 pausedAtMs_ = 0;      // position while not playing
    qint64 silentStartNow_ = 0;  // clock reading when the silent clock started
    qint64 silentStartPos_ = 0;
    std::function<qint64()> clock_;
    QElapsedTimer monotonic_;
    QTimer* pump_ = nullptr;
    QElapsedTimer sincePlay_;
    qint64 firstBufferDelayMs_ = -1;
    bool decodeProblemShown_ = false;
};

}  // namespace kvm::audio

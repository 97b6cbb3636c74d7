#include "player/audio_player.h"

#include "media/mp3_length.h"
#include "player/pcm_feeder.h"
#include "player/pcm_store.h"
#include "core/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace kvm::audio {

namespace {

// The window's clock only reads what the feeding thread publishes and notices
// the end; it does not feed, so it can tick slowly.
constexpr int kPumpIntervalMs = 20;
constexpr int kSilentPumpIntervalMs = 40;

}  // namespace

AudioPlayer::AudioPlayer(QObject* parent) : AudioPlayer(Output::Device, parent) {}

AudioPlayer::AudioPlayer(Output output, QObject* parent)
    : AudioPlayer(output == Output::Device ? makeDeviceOutput() : nullptr, parent) {}

AudioPlayer::AudioPlayer(std::unique_ptr<PcmOutput> output, QObject* parent)
    : QObject(parent), output_(std::move(output)) {
    monotonic_.start();
    pump_ = new QTimer(this);
    pump_->setInterval(kPumpIntervalMs);
    pump_->setTimerType(Qt::PreciseTimer);
    connect(pump_, &QTimer::timeout, this, &AudioPlayer::poll);
    // The audio device is looked for when a song is opened, not here: every
    // preview window owns a player from start-up on, and asking the sound
    // system for its device can take a while.
}

AudioPlayer::~AudioPlayer() {
    feeder_.reset();
    if (pcm_) pcm_->cancelAndJoin();
}

void AudioPlayer::setSilentClock(std::function<qint64()> nowMs) {
    const qint64 pos = positionMs();
    clock_ = std::move(nowMs);
    silentStartNow_ = silentNow();
    silentStartPos_ = pos;
}

qint64 AudioPlayer::silentNow() const { return clock_ ? clock_() : monotonic_.elapsed(); }

bool AudioPlayer::isOpen() const { return pcm_ != nullptr; }

qint64 AudioPlayer::lengthMs() const { return pcm_ ? lengthMs_ : 0; }

qint64 AudioPlayer::decodedMs() const { return pcm_ ? pcm_->msForBytes(pcm_->bytes()) : 0; }

bool AudioPlayer::decodingDone() const { return pcm_ && pcm_->done(); }

qint64 AudioPlayer::decodedFrames() const { return pcm_ ? pcm_->inputFrames() : 0; }

int AudioPlayer::sampleRate() const { return pcm_ ? pcm_->inputRate : 0; }

qint64 AudioPlayer::endMs() const {
    if (!pcm_) return 0;
    if (pcm_->done()) return pcm_->msForBytes(pcm_->bytes());
    return std::max(lengthMs_, pcm_->msForBytes(pcm_->bytes()));
}

void AudioPlayer::close() {
    stop();
    if (pcm_) pcm_->cancelAndJoin();
    pcm_.reset();
    file_.clear();
    lengthMs_ = 0;
    decodeProblemShown_ = false;
}

bool AudioPlayer::open(const QString& file, QString* problem) {
    close();
    const QString shown = readablePath(file);
    auto fail = [&](const QString& why) {
        if (problem) *problem = QStringLiteral("无法播放音乐文件 %1：%2").arg(shown, why);
        return false;
    };
    const NativeFileInfo info = nativeFileInfo(file);
    if (file.isEmpty() || !info.exists) return fail(QStringLiteral("文件不存在"));
    // A pipe or device would block the reader; only plain files are songs.
    if (!info.isFile) return fail(QStringLiteral("不是文件"));

    auto pcm = std::make_shared<PcmStore>();
    // Songs are local files: "file:" keeps a colon in the name from naming a
    // protocol, and the white list keeps a playlist-like file from opening
    // anything else.
    const QByteArray url = "file:" + nativePath(file);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return fail(QStringLiteral("无法解码（不是音乐文件）"));
    pcm->input.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return fail(QStringLiteral("无法解码（不是音乐文件）"));
    const AVCodec* decoder = nullptr;
    pcm->stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (pcm->stream < 0 || !decoder) return fail(QStringLiteral("文件里没有声音"));
    pcm->codec.reset(avcodec_alloc_context3(decoder));
    if (!pcm->codec) return fail(QStringLiteral("内存不足"));
    avcodec_parameters_to_context(pcm->codec.get(), raw->streams[pcm->stream]->codecpar);
    // Every frame is played whole, the encoder's lead-in and padding too, so
    // the clock runs to the length the MP3 frames measure (what the length
    // field and the album go by) rather than stopping a few dozen
    // milliseconds short of it.
    pcm->codec->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
    if (avcodec_open2(pcm->codec.get(), decoder, nullptr) < 0) return fail(QStringLiteral("无法打开解码器"));
    AVCodecContext* codec = pcm->codec.get();
    // Read now: the worker frees the input once the song is decoded.
    const qint64 containerMs = raw->duration > 0 ? raw->duration / (AV_TIME_BASE / 1000) : 0;
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) return fail(QStringLiteral("声音格式无法识别"));

    // The file's own rate and at most two channels, 16 bit, unless the
    // device takes only something else.
    pcm->inputRate = codec->sample_rate;
    pcm->rate = codec->sample_rate;
    pcm->channels = std::min(2, codec->ch_layout.nb_channels);
    PcmFormat format;
    format.rate = pcm->rate;
    format.channels = pcm->channels;
    sound_ = output_ && output_->find(&format);
    pcm->rate = format.rate;
    pcm->channels = format.channels;
    pcm->floatSamples = format.floatSamples;
    pcm->bytesPerSample = format.floatSamples ? 4 : 2;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, pcm->channels);
    SwrContext* swr = nullptr;
    const int made = swr_alloc_set_opts2(&swr, &outLayout, pcm->floatSamples ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16,
                                         pcm->rate, &codec->ch_layout, codec->sample_fmt, codec->sample_rate, 0,
                                         nullptr);
    pcm->swr.reset(swr);
    if (made < 0 || swr_init(swr) < 0) return fail(QStringLiteral("无法转换声音格式"));

    // The first samples are decoded here, so a file that holds no sound is
    // refused now rather than going quiet later; the rest follows on the
    // worker while the song already plays.
    const PcmStore::Step first = pcm->decodeSome();
    if (first == PcmStore::Step::Error) return fail(QStringLiteral("无法解码"));
    if (first == PcmStore::Step::End) {
        pcm->swr.reset();
        pcm->codec.reset();
        pcm->input.reset();
        pcm->finishNow();
    } else {
        QPointer<AudioPlayer> self(this);
        PcmStore* store = pcm.get();
        pcm->start([self, store](const QString& text) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, store, text] {
                    // Only the song that is still open has a say.
                    if (!self || self->pcm_.get() != store || self->decodeProblemShown_) return;
                    self->decodeProblemShown_ = true;
                    emit self->problem(text);
                },
                Qt::QueuedConnection);
        });
    }

    long long measured = 0;
    if (measureMp3Length(file, &measured, nullptr)) {
        lengthMs_ = measured;
    } else {
        lengthMs_ = containerMs;
    }
    pcm_ = std::move(pcm);
    format_ = format;
    file_ = file;
    pausedAtMs_ = 0;
    return true;
}

qint64 AudioPlayer::devicePositionMs() const {
    qint64 pos = deviceBaseMs_ + feeder_->playedMs();
    // A device that went away stopped counting; the song goes on from there.
    if (feeder_->lost()) pos += feeder_->msSinceProgress();
    return std::clamp<qint64>(pos, 0, endMs());
}

qint64 AudioPlayer::positionMs() const {
    if (!pcm_) return 0;
    if (!playing_) return pausedAtMs_;
    if (feeding_) return devicePositionMs();
    return std::clamp<qint64>(silentStartPos_ + (silentNow() - silentStartNow_), 0, endMs());
}

void AudioPlayer::play() {
    if (!pcm_ || playing_) return;
    qint64 from = pausedAtMs_;
    if (pcm_->done() && from >= endMs()) from = 0;
    playing_ = true;
    playedAt_ = PcmFeeder::steadyNowMs();
    silentFirstBufferMs_ = -1;
    if (!startDevice(from)) {
        goOnSilently(from);
        if (pcm_->bytes() > 0) silentFirstBufferMs_ = PcmFeeder::steadyNowMs() - playedAt_;
    }
    pump_->start(feeding_ ? kPumpIntervalMs : kSilentPumpIntervalMs);
}

void AudioPlayer::pause() {
    if (!playing_) return;
    pausedAtMs_ = positionMs();
    playing_ = false;
    pump_->stop();
    stopDevice();
}

void AudioPlayer::stop() {
    pause();
    pausedAtMs_ = 0;
}

void AudioPlayer::seek(qint64 ms) {
    if (!pcm_) return;
    ms = std::clamp<qint64>(ms, 0, endMs());
    if (!playing_) {
        pausedAtMs_ = ms;
        return;
    }
    if (feeding_) {
        stopDevice();
        if (startDevice(ms)) return;
    }
    goOnSilently(ms);
}

bool AudioPlayer::startDevice(qint64 fromMs) {
    if (!output_) return false;
    // Looked for at every start: a sound server that went away and came
    // back is found again.
    PcmFormat format = format_;
    sound_ = output_->find(&format);
    if (!sound_) return false;
    if (!feeder_) feeder_ = std::make_unique<PcmFeeder>(*output_);
    // The PCM is decoded in the format chosen when the song was opened; a
    // device found later gets that one and converts it itself.
    if (!feeder_->start(pcm_, format_, fromMs)) {
        sound_ = false;
        return false;
    }
    deviceBaseMs_ = fromMs;
    feeding_ = true;
    return true;
}

void AudioPlayer::stopDevice() {
    if (feeder_) feeder_->stop();
    feeding_ = false;
}

void AudioPlayer::goOnSilently(qint64 fromMs) {
    feeding_ = false;
    silentStartNow_ = silentNow();
    silentStartPos_ = fromMs;
    if (playing_) pump_->setInterval(kSilentPumpIntervalMs);
}

void AudioPlayer::reachedEnd() {
    pausedAtMs_ = endMs();
    playing_ = false;
    pump_->stop();
    stopDevice();
    emit finished();
}

qint64 AudioPlayer::firstBufferDelayMs() const {
    if (feeding_ && feeder_ && feeder_->firstWriteAt() >= 0) return feeder_->firstWriteAt() - playedAt_;
    return silentFirstBufferMs_;
}

void AudioPlayer::poll() {
    if (!playing_ || !pcm_) return;
    if (!feeding_ && silentFirstBufferMs_ < 0 && pcm_->bytes() > 0)
        silentFirstBufferMs_ = PcmFeeder::steadyNowMs() - playedAt_;
    if (feeding_) {
        if (feeder_->finished()) return reachedEnd();
        if (!feeder_->lost()) return;
        const qint64 at = devicePositionMs();
        stopDevice();
        sound_ = false;
        goOnSilently(at);
        // The message may wait in a modal box whose event loop polls again,
        // ends the song and closes it: nothing of this poll runs after it.
        emit problem(QStringLiteral("声音输出设备断开了，音乐继续无声播放；设备恢复后再次播放即可听到声音。"));
        return;
    }
    if (pcm_->done() && positionMs() >= endMs()) reachedEnd();
}

}  // namespace kvm::audio

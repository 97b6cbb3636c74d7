#include "player/audio_player.h"

#include "media/mp3_length.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace kvm::audio {

namespace {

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

// The pump runs often enough that a device buffer of a fifth of a second
// never runs dry, and the end of the song is noticed within a tick.
constexpr int kPumpIntervalMs = 10;
constexpr int kSilentPumpIntervalMs = 40;

}  // namespace

// The decoded song, shared between the decoding thread (which appends) and
// the player (which reads). The thread owns the FFmpeg contexts.
class PcmStore {
public:
    ~PcmStore() { cancelAndJoin(); }

    void cancelAndJoin() {
        cancel_ = true;
        if (worker_.joinable()) worker_.join();
    }

    // Output shape.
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

    // Set up by open(): the decoder and the first decoded samples.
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

bool PcmStore::append(const AVFrame* in) {
    const int inSamples = in ? in->nb_samples : 0;
    const int room = swr_get_out_samples(swr.get(), inSamples);
    if (room <= 0) return true;
    QByteArray chunk(qsizetype(room) * bytesPerFrame(), Qt::Uninitialized);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
    const int made = swr_convert(swr.get(), out, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                 inSamples);
    if (made < 0) return false;
    chunk.truncate(qsizetype(made) * bytesPerFrame());
    std::lock_guard<std::mutex> lock(mutex_);
    if (data_.capacity() - data_.size() < chunk.size())
        data_.reserve(std::max<qsizetype>(data_.size() * 2, data_.size() + chunk.size()));
    data_.append(chunk);
    return true;
}

PcmStore::Step PcmStore::decodeSome() {
    for (;;) {
        int ret = avcodec_receive_frame(codec.get(), frame.get());
        if (ret >= 0) {
            inputFrames_ += frame->nb_samples;
            const bool ok = append(frame.get());
            av_frame_unref(frame.get());
            return ok ? Step::Samples : Step::Error;
        }
        if (ret == AVERROR_EOF) {
            // The resampler holds a few samples back until it is drained.
            append(nullptr);
            return inputFrames_ > 0 ? Step::End : Step::Error;
        }
        if (ret != AVERROR(EAGAIN)) {
            // A damaged frame: the decoder picks up at the next one; one
            // that keeps failing ends the song instead of spinning.
            if (++decodeErrors_ > 1000) return inputFrames_ > 0 ? Step::End : Step::Error;
            continue;
        }
        if (inputDone) {
            if (avcodec_send_packet(codec.get(), nullptr) < 0) return inputFrames_ > 0 ? Step::End : Step::Error;
            continue;
        }
        ret = av_read_frame(input.get(), packet.get());
        if (ret < 0) {
            // The end, or a read error that ends the usable part.
            inputDone = true;
            continue;
        }
        if (packet->stream_index == stream) {
            ret = avcodec_send_packet(codec.get(), packet.get());
            if (ret < 0 && ret != AVERROR(EAGAIN) && ++decodeErrors_ > 1000) {
                av_packet_unref(packet.get());
                return inputFrames_ > 0 ? Step::End : Step::Error;
            }
        }
        av_packet_unref(packet.get());
    }
}

void PcmStore::run() {
    for (;;) {
        if (cancel_) break;
        const Step step = decodeSome();
        if (step == Step::Samples) continue;
        if (step == Step::Error && onProblem_) onProblem_(QStringLiteral("音乐文件后面的部分无法解码，只播放到这里。"));
        break;
    }
    // The decoder is no longer needed once the PCM is complete.
    swr.reset();
    codec.reset();
    input.reset();
    done_ = true;
}

AudioPlayer::AudioPlayer(QObject* parent) : AudioPlayer(Output::Device, parent) {}

AudioPlayer::AudioPlayer(Output output, QObject* parent) : QObject(parent), output_(output) {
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
    stopSink();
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
    const QString shown = QDir::toNativeSeparators(file);
    auto fail = [&](const QString& why) {
        if (problem) *problem = QStringLiteral("无法播放音乐文件 %1：%2").arg(shown, why);
        return false;
    };
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists()) return fail(QStringLiteral("文件不存在"));
    // A pipe or device would block the reader; only plain files are songs.
    if (!info.isFile()) return fail(QStringLiteral("不是文件"));

    auto pcm = std::make_shared<PcmStore>();
    // Songs are local files: "file:" keeps a colon in the name from naming a
    // protocol, and the white list keeps a playlist-like file from opening
    // anything else.
    const QByteArray url = "file:" + QFile::encodeName(file);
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
    if (output_ == Output::Device) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        sound_ = !device.isNull();
        if (sound_) {
            QAudioFormat wanted;
            wanted.setSampleRate(pcm->rate);
            wanted.setChannelCount(pcm->channels);
            wanted.setSampleFormat(QAudioFormat::Int16);
            if (!device.isFormatSupported(wanted)) {
                const QAudioFormat preferred = device.preferredFormat();
                pcm->rate = preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000;
                pcm->channels = std::clamp(preferred.channelCount(), 1, 2);
                wanted.setSampleRate(pcm->rate);
                wanted.setChannelCount(pcm->channels);
                if (!device.isFormatSupported(wanted)) {
                    pcm->floatSamples = true;
                    pcm->bytesPerSample = 4;
                }
            }
        }
    }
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
    file_ = file;
    pausedAtMs_ = 0;
    return true;
}

qint64 AudioPlayer::positionMs() const {
    if (!pcm_) return 0;
    if (!playing_) return pausedAtMs_;
    qint64 pos = 0;
    if (sink_)
        pos = sinkBaseMs_ + sink_->processedUSecs() / 1000;
    else
        pos = silentStartPos_ + (silentNow() - silentStartNow_);
    return std::clamp<qint64>(pos, 0, endMs());
}

void AudioPlayer::play() {
    if (!pcm_ || playing_) return;
    qint64 from = pausedAtMs_;
    if (pcm_->done() && from >= endMs()) from = 0;
    playing_ = true;
    sincePlay_.start();
    firstBufferDelayMs_ = -1;
    if (sound_) startSink(from);
    if (!sink_) {
        silentStartNow_ = silentNow();
        silentStartPos_ = from;
        if (pcm_->bytes() > 0) firstBufferDelayMs_ = sincePlay_.elapsed();
    }
    // Silently there is nothing to feed, only the end to notice.
    pump_->start(sink_ ? kPumpIntervalMs : kSilentPumpIntervalMs);
}

void AudioPlayer::pause() {
    if (!playing_) return;
    pausedAtMs_ = positionMs();
    playing_ = false;
    pump_->stop();
    stopSink();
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
    if (sink_) {
        stopSink();
        startSink(ms);
        if (sink_) return;
    }
    silentStartNow_ = silentNow();
    silentStartPos_ = ms;
}

void AudioPlayer::startSink(qint64 fromMs) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        fallBackToSilence(QString());
        return;
    }
    QAudioFormat format;
    format.setSampleRate(pcm_->rate);
    format.setChannelCount(pcm_->channels);
    format.setSampleFormat(pcm_->floatSamples ? QAudioFormat::Float : QAudioFormat::Int16);
    sink_ = new QAudioSink(device, format, this);
    // A fifth of a second queued: enough against hiccups of the GUI thread,
    // short enough that pause and seek answer at once.
    sink_->setBufferSize(int(pcm_->bytesForMs(200)));
    sinkDevice_ = sink_->start();
    if (!sinkDevice_ || sink_->error() != QAudio::NoError) {
        fallBackToSilence(QString());
        return;
    }
    sinkBaseMs_ = fromMs;
    feedOffset_ = pcm_->bytesForMs(fromMs);
    feed();
}

void AudioPlayer::stopSink() {
    if (!sink_) return;
    sink_->stop();
    delete sink_;
    sink_ = nullptr;
    sinkDevice_ = nullptr;
}

void AudioPlayer::fallBackToSilence(const QString& why) {
    // Where the device left off (or where it was to start) the silent clock
    // goes on, so the previews keep their time.
    qint64 pos = pausedAtMs_;
    if (sink_) pos = std::clamp<qint64>(sinkBaseMs_ + sink_->processedUSecs() / 1000, 0, endMs());
    stopSink();
    sound_ = false;
    if (playing_) {
        silentStartNow_ = silentNow();
        silentStartPos_ = pos;
    } else {
        pausedAtMs_ = pos;
    }
    if (!why.isEmpty()) emit problem(why);
}

void AudioPlayer::feed() {
    if (!sink_ || !sinkDevice_) return;
    const qint64 free = sink_->bytesFree();
    const int frame = pcm_->bytesPerFrame();
    qint64 want = free / frame * frame;
    if (want <= 0) return;
    QByteArray chunk(qsizetype(want), Qt::Uninitialized);
    const qint64 got = pcm_->copy(feedOffset_, chunk.data(), want) / frame * frame;
    if (got <= 0) return;
    const qint64 written = sinkDevice_->write(chunk.constData(), got);
    if (written > 0) {
        feedOffset_ += written;
        if (firstBufferDelayMs_ < 0) firstBufferDelayMs_ = sincePlay_.elapsed();
    }
}

void AudioPlayer::poll() {
    if (!playing_ || !pcm_) return;
    if (sink_) {
        const QAudio::Error error = sink_->error();
        if (error != QAudio::NoError && error != QAudio::UnderrunError) {
            fallBackToSilence(QString());
        } else {
            feed();
            const bool allFed = pcm_->done() && feedOffset_ >= pcm_->bytes();
            if (allFed && (sink_->state() == QAudio::IdleState || positionMs() >= endMs())) {
                pausedAtMs_ = endMs();
                playing_ = false;
                pump_->stop();
                stopSink();
                emit finished();
            }
            return;
        }
    }
    if (firstBufferDelayMs_ < 0 && pcm_->bytes() > 0) firstBufferDelayMs_ = sincePlay_.elapsed();
    if (pcm_->done() && positionMs() >= endMs()) {
        pausedAtMs_ = endMs();
        playing_ = false;
        pump_->stop();
        emit finished();
    }
}

}  // namespace kvm::audio

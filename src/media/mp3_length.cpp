#include "media/mp3_length.h"
#include "core/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace kvm::audio {

namespace {

struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

bool isMpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP1; }

const QString kNotASong = QStringLiteral("不是 MP3 歌曲");

// The layer of an MPEG audio frame from its header (1, 2 or 3), 0 when the
// packet does not start with a frame header.
int mpegLayer(const AVPacket* packet) {
    if (packet->size < 4) return 0;
    const uint8_t* h = packet->data;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const int bits = (h[1] >> 1) & 3;
    return bits == 0 ? 0 : 4 - bits;
}

// Sums the MPEG audio frames of an opened input; `why` is the user's reason
// on failure.
bool measureOpened(AVFormatContext* input, long long* milliseconds, QString* why) {
    // The MP3 reader splits its input into whole MPEG audio frames, and each
    // packet's duration is that frame's sample count. No stream-info probe:
    // it would decode the first frames, and the length needs none of it.
    if (std::string(input->iformat->name) != "mp3") {
        *why = kNotASong;
        return false;
    }
    int streamIndex = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (isMpegAudio(input->streams[i]->codecpar->codec_id)) {
            streamIndex = int(i);
            break;
        }
    }
    if (streamIndex < 0) {
        *why = kNotASong;
        return false;
    }
    const AVRational timeBase = input->streams[streamIndex]->time_base;
    if (timeBase.num <= 0 || timeBase.den <= 0) {
        *why = kNotASong;
        return false;
    }

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    long long total = 0;
    long long frames = 0;
    // A damaged tail ends the song where the readable frames end, as a player
    // would play it.
    while (av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            // The reader also takes MPEG Layer I and II audio, and random
            // bytes can pass its probe; neither is a song the album plays.
            const int layer = frames == 0 ? mpegLayer(packet.get()) : 3;
            if (layer == 1 || layer == 2) {
                av_packet_unref(packet.get());
                *why = kNotASong + QStringLiteral("（这是 MPEG 第 %1 层音频，不是 MP3）").arg(layer);
                return false;
            }
            if (packet->duration <= 0 || layer != 3) {
                av_packet_unref(packet.get());
                *why = kNotASong + QStringLiteral("（找不到完整的 MP3 音频帧）");
                return false;
            }
            total += packet->duration;
            ++frames;
        }
        av_packet_unref(packet.get());
    }
    if (frames == 0) {
        *why = kNotASong + QStringLiteral("（没有音频帧）");
        return false;
    }
    *milliseconds = av_rescale_rnd(total, 1000LL * timeBase.num, timeBase.den, AV_ROUND_DOWN);
    return true;
}

// Reads from a byte array for the in-memory form.
struct MemoryReader {
    const QByteArray* bytes;
    qint64 pos = 0;

    static int read(void* opaque, uint8_t* buf, int size) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const qint64 left = self->bytes->size() - self->pos;
        if (left <= 0) return AVERROR_EOF;
        const int n = int(std::min<qint64>(left, size));
        memcpy(buf, self->bytes->constData() + self->pos, size_t(n));
        self->pos += n;
        return n;
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const qint64 size = self->bytes->size();
        qint64 to = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return size;
            case SEEK_SET: to = offset; break;
            case SEEK_CUR: to = self->pos + offset; break;
            case SEEK_END: to = size + offset; break;
            default: return AVERROR(EINVAL);
        }
        if (to < 0 || to > size) return AVERROR(EINVAL);
        self->pos = to;
        return to;
    }
};

struct IoFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

}  // namespace

bool measureMp3Length(const QString& path, long long* milliseconds, QString* error) {
    const QString shown = readablePath(path);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("无法读取音乐文件 %1：%2").arg(shown, why);
        return false;
    };
    // A pipe or device would block the read; only plain files are songs.
    const NativeFileInfo info = nativeFileInfo(path);
    if (!info.exists) return fail(QStringLiteral("文件不存在"));
    if (!info.isFile) return fail(QStringLiteral("不是文件"));

    // "file:" keeps a name with a colon from being taken as a protocol.
    const QByteArray url = "file:" + nativePath(path);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, url.constData(), nullptr, nullptr) < 0)
        return fail(kNotASong);
    std::unique_ptr<AVFormatContext, InputClose> input(raw);
    QString why;
    return measureOpened(input.get(), milliseconds, &why) ? true : fail(why);
}

bool measureMp3Bytes(const QByteArray& bytes, const QString& name, long long* milliseconds, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("无法读取音乐文件 %1：%2").arg(name, why);
        return false;
    };
    constexpr int kBufferSize = 32 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return fail(QStringLiteral("内存不足"));
    MemoryReader reader{&bytes};
    AVIOContext* io =
        avio_alloc_context(buffer, kBufferSize, 0, &reader, &MemoryReader::read, nullptr, &MemoryReader::seek);
    if (!io) {
        av_free(buffer);
        return fail(QStringLiteral("内存不足"));
    }
    std::unique_ptr<AVIOContext, IoFree> ioOwner(io);
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return fail(QStringLiteral("内存不足"));
    raw->pb = io;
    // On failure avformat_open_input frees the context, but never a custom pb.
    if (avformat_open_input(&raw, nullptr, nullptr, nullptr) < 0) return fail(kNotASong);
    std::unique_ptr<AVFormatContext, InputClose> input(raw);
    QString why;
    return measureOpened(input.get(), milliseconds, &why) ? true : fail(why);
}

}  // namespace kvm::audio

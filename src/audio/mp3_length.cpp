#include "audio/mp3_length.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

}  // namespace

bool measureMp3Length(const QString& path, long long* milliseconds, QString* error) {
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("无法读取音乐文件 %1：%2").arg(shown, why);
        return false;
    };
    // A pipe or device would block the read; only plain files are songs.
    const QFileInfo info(path);
    if (!info.exists()) return fail(QStringLiteral("文件不存在"));
    if (!info.isFile()) return fail(QStringLiteral("不是文件"));

    // "file:" keeps a name with a colon from being taken as a protocol.
    const QByteArray url = "file:" + QFile::encodeName(path);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, url.constData(), nullptr, nullptr) < 0)
        return fail(kNotASong);
    std::unique_ptr<AVFormatContext, InputClose> input(raw);

    // The MP3 reader splits its input into whole MPEG audio frames, and each
    // packet's duration is that frame's sample count. No stream-info probe:
    // it would decode the first frames, and the length needs none of it.
    if (std::string(input->iformat->name) != "mp3") return fail(kNotASong);
    int streamIndex = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (isMpegAudio(input->streams[i]->codecpar->codec_id)) {
            streamIndex = int(i);
            break;
        }
    }
    if (streamIndex < 0) return fail(kNotASong);
    const AVRational timeBase = input->streams[streamIndex]->time_base;

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    long long total = 0;
    long long frames = 0;
    // A damaged tail ends the song where the readable frames end, as a player
    // would play it.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            // The reader also takes MPEG Layer I and II audio, and random
            // bytes can pass its probe; neither is a song the album plays.
            const int layer = frames == 0 ? mpegLayer(packet.get()) : 3;
            if (layer == 1 || layer == 2) {
                av_packet_unref(packet.get());
                return fail(kNotASong + QStringLiteral("（这是 MPEG 第 %1 层音频，不是 MP3）").arg(layer));
            }
            if (packet->duration <= 0 || layer != 3) {
                av_packet_unref(packet.get());
                return fail(kNotASong + QStringLiteral("（找不到完整的 MP3 音频帧）"));
            }
            total += packet->duration;
            ++frames;
        }
        av_packet_unref(packet.get());
    }
    if (frames == 0) return fail(kNotASong + QStringLiteral("（没有音频帧）"));
    *milliseconds = av_rescale_rnd(total, 1000LL * timeBase.num, timeBase.den, AV_ROUND_DOWN);
    return true;
}

}  // namespace kvm::audio

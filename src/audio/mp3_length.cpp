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
        return fail(QStringLiteral("不是可读的 MP3 文件"));
    std::unique_ptr<AVFormatContext, InputClose> input(raw);

    // The MP3 reader splits its input into whole MPEG audio frames, and each
    // packet's duration is that frame's sample count. No stream-info probe:
    // it would decode the first frames, and the length needs none of it.
    if (std::string(input->iformat->name) != "mp3") return fail(QStringLiteral("不是 MP3 文件"));
    int streamIndex = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (isMpegAudio(input->streams[i]->codecpar->codec_id)) {
            streamIndex = int(i);
            break;
        }
    }
    if (streamIndex < 0) return fail(QStringLiteral("不是 MP3 文件"));
    const AVRational timeBase = input->streams[streamIndex]->time_base;

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    long long total = 0;
    long long frames = 0;
    // A damaged tail ends the song where the readable frames end, as a player
    // would play it.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            if (packet->duration <= 0) {
                av_packet_unref(packet.get());
                return fail(QStringLiteral("音频帧没有时长"));
            }
            total += packet->duration;
            ++frames;
        }
        av_packet_unref(packet.get());
    }
    if (frames == 0) return fail(QStringLiteral("没有音频帧"));
    *milliseconds = av_rescale_rnd(total, 1000LL * timeBase.num, timeBase.den, AV_ROUND_DOWN);
    return true;
}

}  // namespace kvm::audio

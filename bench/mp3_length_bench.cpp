// Measures the length of 20 songs of 4 minutes, as an import of 20 songs
// does, and prints the total and per-song time. For scale it also decodes
// one of the songs completely and prints how many times longer decoding all
// 20 would take.
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <set>

#include "../tests/audio/tone_mp3.h"
#include "album/media_rows.h"
#include "media/mp3_length.h"

namespace {

// Seconds to decode a whole file to PCM.
double decodeSeconds(const QString& path) {
    QElapsedTimer t;
    t.start();
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(input, nullptr);
    const AVCodec* decoder = avcodec_find_decoder(input->streams[0]->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, input->streams[0]->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    long long samples = 0;
    while (av_read_frame(input, packet) >= 0) {
        if (avcodec_send_packet(codec, packet) == 0) {
            while (avcodec_receive_frame(codec, frame) == 0) samples += frame->nb_samples;
        }
        av_packet_unref(packet);
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("decoded %lld samples\n", samples);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&input);
    return seconds;
}

}  // namespace

int main() {
    QTemporaryDir dir;
    // Encoding is far slower than measuring, so two songs are made, one with a
    // constant and one with a variable bit rate, and copied to 20 files.
    kvm::test::ToneMp3 cbr;
    cbr.seconds = 240.0;
    cbr.channels = 2;
    cbr.bitRate = 128000;
    kvm::test::ToneMp3 vbr = cbr;
    vbr.vbrQuality = 4;
    vbr.quietThenNoisy = true;
    std::printf("encoding two songs of 4 minutes...\n");
    const QString sources[] = {dir.filePath(QStringLiteral("cbr.mp3")), dir.filePath(QStringLiteral("vbr.mp3"))};
    QString error;
    if (!kvm::test::writeToneMp3(sources[0], cbr, &error) || !kvm::test::writeToneMp3(sources[1], vbr, &error)) {
        std::printf("cannot make the songs: %s\n", qPrintable(error));
        return 1;
    }
    const int count = 20;
    QStringList songs;
    for (int i = 0; i < count; ++i) {
        songs << dir.filePath(QStringLiteral("歌曲 %1.mp3").arg(i + 1));
        QFile::copy(sources[i % 2], songs.last());
    }

    for (int round = 1; round <= 3; ++round) {
        std::set<QString> lengths;
        QElapsedTimer t;
        t.start();
        for (const QString& song : songs) {
            long long ms = 0;
            if (!kvm::audio::measureMp3Length(song, &ms, &error)) {
                std::printf("%s\n", qPrintable(error));
                return 1;
            }
            lengths.insert(kvm::audio::musicLengthText(ms));
        }
        const double total = t.nsecsElapsed() / 1e9;
        QStringList shown(lengths.begin(), lengths.end());
        std::printf("round %d: %d songs measured in %.1f ms, %.2f ms per song (lengths: %s)\n", round, count,
                    total * 1e3, total * 1e3 / count, qPrintable(shown.join(QStringLiteral(", "))));
        if (round == 3) {
            const double decode = decodeSeconds(songs[1]);
            std::printf("decoding one song: %.1f ms; decoding all %d would take %.0fx the measuring time\n",
                        decode * 1e3, count, decode * count / total);
        }
    }
    return 0;
}

// The production bench's album made from real photographs as "DVD" and as
// "MP4" (both 1920 x 1080 PAL, MP4 at both qualities) and as a BMP image
// sequence, the album's own frames without loss: for each video, the time to
// make it (wall and CPU), its size, and its SSIM against those frames.
//
//   mp4_bench [photo folder=/usr/share/backgrounds/mate/nature] [photos=12] [program folder] [rounds=3]
//
// The time goal compares the DVD and the MP4 (high) album made one right
// after the other, `rounds` times (the first with the SSIM measurement): on a
// shared machine the speed drifts by a tenth or more within minutes, so each
// round gives a ratio and the median of them is the figure.
//
// Debian's mate-backgrounds puts twelve photographs in the default folder.
// The SSIM is the mean over every fifth frame of the luma SSIM of 8 x 8
// blocks, each decoded picture against the image sequence's picture of the
// same number; the picture counts must agree. Only every fifth picture of
// the sequence is kept (the others are deleted while it is made), so that a
// long album does not fill the disk with bitmaps.

#include "bench_album.h"
#include "bench_paths.h"
#include "core/single_instance.h"
#include "core/working_tree.h"
#include "mcl/mcl.h"
#include "production/conversion_run.h"
#include "ui/fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

using namespace kvm;

namespace {

constexpr int kEvery = 5;

// Luma of 8-bit RGB, BT.601 weights.
std::vector<uint8_t> lumaOf(const QImage& rgb888) {
    std::vector<uint8_t> y(size_t(rgb888.width()) * rgb888.height());
    for (int r = 0; r < rgb888.height(); ++r) {
        const uchar* p = rgb888.constScanLine(r);
        for (int x = 0; x < rgb888.width(); ++x, p += 3)
            y[size_t(r) * rgb888.width() + x] = uint8_t((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
    }
    return y;
}

double ssim(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height) {
    constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double sum = 0;
    int blocks = 0;
    for (int by = 0; by + 8 <= height; by += 8) {
        for (int bx = 0; bx + 8 <= width; bx += 8) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            for (int y = by; y < by + 8; ++y) {
                const uint8_t* pa = &a[size_t(y) * width + bx];
                const uint8_t* pb = &b[size_t(y) * width + bx];
                for (int x = 0; x < 8; ++x) {
                    sa += pa[x];
                    sb += pb[x];
                    saa += pa[x] * pa[x];
                    sbb += pb[x] * pb[x];
                    sab += pa[x] * pb[x];
                }
            }
            const double n = 64, ma = sa / n, mb = sb / n;
            const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
            sum += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++blocks;
        }
    }
    return blocks ? sum / blocks : 0;
}

// The image sequence's picture number i (0-based) beside `first`.
QString sequencePicture(const QString& first, int i) {
    const QFileInfo f(first);
    return f.path() + QLatin1Char('/') + QString::number(i + 1).rightJustified(2, QLatin1Char('0')) +
           QLatin1Char('.') + f.suffix();
}

struct Similarity {
    double ssim = -1;
    int frames = 0;  // pictures in the video
};

// Decodes the video's pictures and compares every kEvery-th with the image
// sequence.
Similarity compare(const QString& video, const QString& firstPicture) {
    Similarity result;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, video.toLocal8Bit().constData(), nullptr, nullptr) < 0) return result;
    avformat_find_stream_info(in, nullptr);
    const int stream = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        avformat_close_input(&in);
        return result;
    }
    const AVCodec* codec = avcodec_find_decoder(in->streams[stream]->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, in->streams[stream]->codecpar);
    dec->thread_count = 0;
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    double sum = 0;
    int compared = 0;
    auto take = [&] {
        while (avcodec_receive_frame(dec, frame) >= 0) {
            const int i = result.frames++;
            if (i % kEvery != 0) continue;
            QImage reference(sequencePicture(firstPicture, i));
            if (reference.isNull()) continue;
            reference = reference.convertToFormat(QImage::Format_RGB888);
            QImage decoded(reference.size(), QImage::Format_RGB888);
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                       decoded.width(), decoded.height(), AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr,
                                       nullptr, nullptr);
            uint8_t* dst[4] = {decoded.bits(), nullptr, nullptr, nullptr};
            const int dstStride[4] = {int(decoded.bytesPerLine()), 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            sum += ssim(lumaOf(reference), lumaOf(decoded), reference.width(), reference.height());
            ++compared;
        }
    };
    while (av_read_frame(in, pkt) >= 0) {
        if (pkt->stream_index == stream) {
            avcodec_send_packet(dec, pkt);
            take();
        }
        av_packet_unref(pkt);
    }
    avcodec_send_packet(dec, nullptr);
    take();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&in);
    if (compared > 0) result.ssim = sum / compared;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString photoFolder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/backgrounds/mate/nature");
    const int photoCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    const QString folder =
        argc > 3 ? QDir(QString::fromLocal8Bit(argv[3])).absolutePath() : bench::builtProgramDir();
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const QStringList photos = bench::photosIn(photoFolder, photoCount);
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no photos in %s (apt-get install mate-backgrounds, or name a folder)\n",
                     qPrintable(photoFolder));
        return 1;
    }
    if (MclFormatAvailable(kMclFormatMp4) != kMclTrue) {
        std::fprintf(stderr, "%s\n", MclGetErrorStr());
        return 1;
    }
    SingleInstance instance;
    if (!instance.acquire()) {
        std::fprintf(stderr, "Kalvimo2017 is running; close it first.\n");
        return 3;
    }
    mapChineseFontFaces();
    ConversionRun::libraryLogToTerminal = false;
    MclSetLibraryLog(nullptr, nullptr);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;

    struct Kind {
        const char* label;
        const char* kind;
        const char* quality;
        const char* name;
        bench::Made made;
        qint64 bytes = 0;
        Similarity similarity;
    } kinds[] = {
        {"frames", "XLTP", "gaoqing_huazhi", "frames", {}, 0, {}},
        {"DVD", "DVD", "gaoqing_huazhi", "album.mpg", {}, 0, {}},
        {"MP4 high", "MP4", "gaoqing_huazhi", "album.mp4", {}, 0, {}},
        {"MP4 normal", "MP4", "yiban_huazhi", "normal.mp4", {}, 0, {}},
    };
    // Makes kind k into the temporary folder; false when it could not.
    auto make = [&](Kind& k) {
        bench::Album album;
        if (!bench::prepareAlbum(album, folder, photos)) return false;
        ConversionSettings settings = bench::albumSettings(QString::fromLatin1(k.kind));
        settings.quality = QString::fromLatin1(k.quality);
        std::printf("making %s...\n", k.label);
        std::fflush(stdout);
        const bool sequence = QByteArray(k.kind) == "XLTP";
        const QString out = dir.path() + QLatin1Char('/') + QString::fromLatin1(k.name);
        int made = 0;
        // The layer writes a picture a few frames after the renderer drew it,
        // each whole under its final name: only pictures well behind are deleted.
        auto thinOut = [&](int from, int to) {
            for (int i = std::max(0, from); i < to; ++i)
                if (i % kEvery != 0) QFile::remove(sequencePicture(out + QStringLiteral("/01.BMP"), i));
        };
        std::function<void()> afterFrame;
        if (sequence)
            afterFrame = [&] {
                if (++made % 32 == 0) thinOut(made - 96, made - 64);
            };
        k.made = bench::makeAlbum(album, settings, out, QString(), QStringLiteral("BMP"), afterFrame);
        if (sequence) thinOut(0, made + 64);
        cleanWorkingTreeAtExit(*album.paths);
        if (k.made.seconds <= 0) return false;
        k.bytes = QFileInfo(k.made.outputPath).size();
        return true;
    };
    for (Kind& k : kinds)
        if (!make(k)) return 1;
    const QString firstPicture = kinds[0].made.outputPath;
    const int pictures = kinds[0].made.frames;
    std::printf("%d photos of %s, 1920 x 1080 PAL, song with LRC and KSC; %d pictures in the image sequence (BMP)\n",
                int(photos.size()), qPrintable(photoFolder), pictures);
    std::printf("  %-10s %8s %8s %9s %8s %7s\n", "kind", "wall s", "CPU s", "MB", "SSIM", "frames");
    for (Kind& k : kinds) {
        if (k.made.outputPath == firstPicture) continue;
        k.similarity = compare(k.made.outputPath, firstPicture);
        std::printf("  %-10s %8.1f %8.1f %9.2f %8.4f %7d%s\n", k.label, k.made.seconds, k.made.cpuSeconds,
                    k.bytes / 1e6, k.similarity.ssim, k.similarity.frames,
                    k.similarity.frames == pictures ? "" : "  (differs from the image sequence)");
    }
    Kind& dvd = kinds[1];
    Kind& mp4 = kinds[2];
    std::vector<double> wallRatios{mp4.made.seconds / dvd.made.seconds};
    std::vector<double> cpuRatios{mp4.made.cpuSeconds / dvd.made.cpuSeconds};
    for (int round = 2; round <= rounds; ++round) {
        std::printf("round %d of %d: making DVD and MP4 (high) again...\n", round, rounds);
        std::fflush(stdout);
        Kind dvdAgain = dvd, mp4Again = mp4;
        if (!make(dvdAgain) || !make(mp4Again)) return 1;
        std::printf("  DVD %.1f s wall, %.1f s CPU; MP4 %.1f s, %.1f s\n", dvdAgain.made.seconds,
                    dvdAgain.made.cpuSeconds, mp4Again.made.seconds, mp4Again.made.cpuSeconds);
        wallRatios.push_back(mp4Again.made.seconds / dvdAgain.made.seconds);
        cpuRatios.push_back(mp4Again.made.cpuSeconds / dvdAgain.made.cpuSeconds);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::printf("MP4 (high) against DVD: size %.2f (goal <= 0.50), SSIM %+.4f (goal >= 0), wall time %.2f "
                "(goal <= 1.00), CPU time %.2f (medians of %d rounds; wall from %.2f to %.2f)\n",
                double(mp4.bytes) / double(dvd.bytes), mp4.similarity.ssim - dvd.similarity.ssim, median(wallRatios),
                median(cpuRatios), int(wallRatios.size()), *std::min_element(wallRatios.begin(), wallRatios.end()),
                *std::max_element(wallRatios.begin(), wallRatios.end()));
    std::printf("MP4 normal against high: size %.2f, SSIM %+.4f\n", double(kinds[3].bytes) / double(mp4.bytes),
                kinds[3].similarity.ssim - mp4.similarity.ssim);
    return 0;
}

// Frames per second of a whole album made through the production path (the
// frame renderer with its templates and lyric overlays, the conversion run
// and the media conversion layer), against a plain FFmpeg encode of the
// identical frames with the layer's own encoder settings.
//
//   production_bench [photos=12] [program folder] [--no-rss]
//   production_bench --rss SECONDS [program folder]
//
// The album is a "DVD" at 1920 x 1080 (PAL, high quality) with the sample
// song, its LRC and KSC lyrics. It is made twice: once to dump every frame
// (as a JPEG of quality 95, next to the run), once timed. The plain side then
// decodes the dumped frames into RGB pictures, as the renderer holds them,
// outside its clock, and times only what an encoder of ready frames does:
// RGB to YUV (swscale, set up as the layer set it up before it had a
// converter of its own), MPEG-2 encoding and the DVD muxer, video only.
// The program folder (default: the build's own) gets its working folders
// cleaned, as every start of the program does.
// Then the album is made again fitted to the song, its photos changing on
// the beats, and its frames/s printed beside the plain-length album's, with
// the time the beat tracking and the plan take.
// Last, the peak resident memory of a 30 s and of a 120 s album is measured,
// each made once in a process of its own (--rss), so neither inherits the
// other's peak: the memory a production needs should not grow with the
// album's length.

#include "bench_album.h"
#include "bench_paths.h"
#include "album/karaoke_rows.h"
#include "media/lyric_import.h"
#include "media/music_import.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/single_instance.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "mcl/mcl.h"
#include "mcl/mcl_profile.h"
#include "album/photo_columns.h"
#include "photos/photo_import.h"
#include "production/album_plan.h"
#include "production/conversion_run.h"
#include "production/frame_renderer.h"
#include "production/song_rhythm.h"
#include "production/lyric_overlays.h"
#include "production/make_output.h"
#include "production/production_run.h"
#include "ui/fonts.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

using namespace kvm;
using bench::dumpName;
using bench::Made;
using bench::peakRssMiB;
using bench::processCpuSeconds;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Photos of a few sizes and both orientations, soft shapes and some grain.
bool writePhotos(const QString& dir, int count, QStringList* paths) {
    std::mt19937 rng(11);
    for (int i = 0; i < count; ++i) {
        const QSize size = i % 3 == 2 ? QSize(1200, 1600) : QSize(2000 + 200 * (i % 4), 1500);
        QImage photo(size, QImage::Format_RGB32);
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor::fromHsv(int(rng() % 360), 120, 200));
        sky.setColorAt(1, QColor::fromHsv(int(rng() % 360), 90, 90));
        p.fillRect(photo.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 40; ++k) {
            const QPointF c(rng() % size.width(), rng() % size.height());
            const qreal r = 30 + rng() % 200;
            QRadialGradient g(c, r);
            g.setColorAt(0, QColor::fromHsv(int(rng() % 360), 150, 230));
            g.setColorAt(1, QColor::fromHsv(int(rng() % 360), 80, 80));
            p.setBrush(g);
            p.drawEllipse(c, r, r * 0.7);
        }
        p.end();
        for (int y = 0; y < photo.height(); y += 2) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int n = int(rng() % 7) - 3;
                const QRgb c = line[x];
                line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
            }
        }
        const QString path = QStringLiteral("%1/photo_%2.jpg").arg(dir).arg(i + 1, 2, 10, QLatin1Char('0'));
        if (!photo.save(path, "JPG", 90)) return false;
        *paths << path;
    }
    return true;
}

// Encodes the dumped frames as the layer would, from RGB pictures in memory;
// only the RGB to YUV conversion, the encoder and the muxer are timed.
struct Plain {
    double seconds = -1;
    double cpuSeconds = -1;
};

Plain encodePlain(const QString& dumpDir, int count, const std::string& out) {
    mcl::Profile profile = *mcl::chooseProfile(kMclFormatDvd, kMclSystemPal, out);
    mcl::fitBitRates(profile, {kWidth, kHeight});
    const AVCodec* mpeg2 = avcodec_find_encoder(profile.video.codec);
    AVCodecContext* enc = avcodec_alloc_context3(mpeg2);
    enc->width = kWidth;
    enc->height = kHeight;
    enc->pix_fmt = profile.video.pixelFormat;
    enc->framerate = profile.video.frameRate;
    enc->time_base = av_inv_q(profile.video.frameRate);
    enc->sample_aspect_ratio = AVRational{1, 1};
    enc->gop_size = profile.video.gop;
    enc->max_b_frames = profile.video.bFrames;
    enc->bit_rate = profile.video.bitRate;
    enc->rc_max_rate = profile.video.maxRate;
    enc->rc_buffer_size = profile.video.bufferSize;
    enc->thread_count = 0;
    AVFormatContext* mux = nullptr;
    avformat_alloc_output_context2(&mux, nullptr, profile.muxer, out.c_str());
    if (!mux) return {};
    if (mux->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, mpeg2, nullptr) < 0) return {};
    AVStream* st = avformat_new_stream(mux, nullptr);
    avcodec_parameters_from_context(st->codecpar, enc);
    st->time_base = enc->time_base;
    if (avio_open(&mux->pb, out.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(mux, nullptr) < 0) return {};

    AVPacket* pkt = av_packet_alloc();
    AVFrame* yuv = av_frame_alloc();
    yuv->width = kWidth;
    yuv->height = kHeight;
    yuv->format = enc->pix_fmt;
    av_frame_get_buffer(yuv, 0);
    // Converted as the layer's swscale set-up does it: full-range RGB in,
    // video range out, colour averaged both ways (bilinear).
    SwsContext* sws = sws_alloc_context();
    av_opt_set_int(sws, "srcw", kWidth, 0);
    av_opt_set_int(sws, "srch", kHeight, 0);
    av_opt_set_int(sws, "src_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set_int(sws, "src_range", 1, 0);
    av_opt_set_int(sws, "dstw", kWidth, 0);
    av_opt_set_int(sws, "dsth", kHeight, 0);
    av_opt_set_int(sws, "dst_format", enc->pix_fmt, 0);
    av_opt_set_int(sws, "dst_range", 0, 0);
    av_opt_set_int(sws, "sws_flags", SWS_BILINEAR, 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0) return {};
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) >= 0) {
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = 0;
            av_interleaved_write_frame(mux, pkt);
        }
    };
    QElapsedTimer clock;
    qint64 timed = 0;
    double cpu = 0;
    for (int i = 0; i < count; ++i) {
        QImage frame = QImage(dumpName(dumpDir, i)).convertToFormat(QImage::Format_RGB32);
        if (frame.size() != QSize(kWidth, kHeight)) {
            std::fprintf(stderr, "dumped frame %d is missing or of another size\n", i);
            return {};
        }
        clock.start();
        const double cpuBefore = processCpuSeconds();
        const uint8_t* src[4] = {frame.constBits(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {int(frame.bytesPerLine()), 0, 0, 0};
        av_frame_make_writable(yuv);
        sws_scale(sws, src, srcStride, 0, kHeight, yuv->data, yuv->linesize);
        yuv->pts = i;
        avcodec_send_frame(enc, yuv);
        drain();
        timed += clock.nsecsElapsed();
        cpu += processCpuSeconds() - cpuBefore;
    }
    clock.start();
    const double cpuBefore = processCpuSeconds();
    avcodec_send_frame(enc, nullptr);
    drain();
    av_write_trailer(mux);
    timed += clock.nsecsElapsed();
    cpu += processCpuSeconds() - cpuBefore;

    avio_closep(&mux->pb);
    avformat_free_context(mux);
    sws_freeContext(sws);
    av_frame_free(&yuv);
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    return {timed / 1e9, cpu};
}

}  // namespace

// Templates hold about five seconds of album per photo.
constexpr double kSecondsPerPhoto = 5.0;

// Makes one album of about `seconds` and prints its length and this
// process's peak resident memory on one line for the parent.
int measureRss(double seconds, const QString& folder) {
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    QStringList photos;
    if (!writePhotos(dir.path(), std::max(1, int(seconds / kSecondsPerPhoto + 0.5)), &photos)) return 1;
    bench::Album album;
    if (!bench::prepareAlbum(album, folder, photos)) return 1;
    const Made made = bench::makeAlbum(album, bench::albumSettings(QStringLiteral("DVD")), dir.path() + QStringLiteral("/album.mpg"));
    cleanWorkingTreeAtExit(*album.paths);
    if (made.seconds <= 0) return 1;
    std::printf("rss %d %.1f\n", made.frames, peakRssMiB());
    return 0;
}

// Runs measureRss in a fresh process; false when it fails.
bool childRss(const char* self, double seconds, const QString& folder, int* frames, double* mib) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--rss"), QString::number(seconds), folder});
    // A 120 s album takes a few minutes even on a loaded machine.
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0) return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3 && f[0] == "rss") {
            *frames = f[1].toInt();
            *mib = f[2].toDouble();
            return *mib > 0;
        }
    }
    return false;
}

// The album fitted to the song and changing on its beats, from as many of
// the photos as the song can hold: beat tracking (once, then from the cache),
// the plan, and the production's frames/s beside the plain-length album's.
bool measureFitted(const QString& folder, const QStringList& photos, const QString& dir, double plainLengthFps) {
    QTemporaryDir cache;
    const QString song = folder + QStringLiteral("/yinyuegeci/甜蜜蜜.mp3");
    QElapsedTimer clock;
    clock.start();
    const SongRhythm rhythm = songRhythmOf(song, cache.path());
    const double trackSeconds = clock.nsecsElapsed() / 1e9;
    clock.restart();
    songRhythmOf(song, cache.path());
    const double cachedMs = clock.nsecsElapsed() / 1e6;
    if (!rhythm.readable) {
        std::fprintf(stderr, "the sample song cannot be read\n");
        return false;
    }
    std::printf("fitted to the song, photos on its beats:\n");
    std::printf("  beat tracking: %.2f s for %.1f s of song (%.2f s a 4-minute song), %d beats; from the cache %.1f ms\n",
                trackSeconds, rhythm.seconds, trackSeconds * 240 / rhythm.seconds, int(rhythm.beats.size()), cachedMs);
    for (int used = std::min(int(photos.size()), 8); used >= 1; --used) {
        bench::Album album;
        if (!bench::prepareAlbum(album, folder, photos.mid(0, used))) return false;
        album.main.setText(kLengthField, kLengthByMusicOnBeat);
        // The first plan tracks the song into the user's cache; the second is what
        // every later plan costs.
        planAlbum(album.main, *album.paths, FrameRenderer::kExtraFrames);
        clock.restart();
        const AlbumPlan plan = planAlbum(album.main, *album.paths, FrameRenderer::kExtraFrames);
        const double planMs = clock.nsecsElapsed() / 1e6;
        if (!plan.ok) {
            cleanWorkingTreeAtExit(*album.paths);
            continue;
        }
        const Made fitted =
            bench::makeAlbum(album, bench::albumSettings(QStringLiteral("DVD")), dir + QStringLiteral("/fitted.mpg"));
        cleanWorkingTreeAtExit(*album.paths);
        if (fitted.seconds <= 0) {
            std::fprintf(stderr, "the fitted production failed\n");
            return false;
        }
        const double fps = fitted.frames / fitted.seconds;
        std::printf("  plan: %.1f ms; %d photos, %d frames (song %d)\n", planMs, used, fitted.frames, plan.songFrames);
        std::printf("  production path:     %7.2f frames/s (plain length %.2f; fitted/plain %.3f)\n", fps, plainLengthFps,
                    fps / plainLengthFps);
        std::fflush(stdout);
        return true;
    }
    std::fprintf(stderr, "no number of photos fits the song\n");
    return false;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // --no-rss (last) leaves out the two memory runs.
    const bool skipRss = argc > 1 && std::strcmp(argv[argc - 1], "--no-rss") == 0;
    if (skipRss) --argc;
    const bool rssOnly = argc > 2 && std::strcmp(argv[1], "--rss") == 0;
    const int photoCount = !rssOnly && argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    const int folderArg = rssOnly ? 3 : 2;
    const QString folder = argc > folderArg ? QDir(QString::fromLocal8Bit(argv[folderArg])).absolutePath()
                                            : kvm::bench::builtProgramDir();
    SingleInstance instance;
    if (!instance.acquire()) {
        std::fprintf(stderr, "Kalvimo2017 is running; close it first.\n");
        return 3;
    }
    mapChineseFontFaces();
    ConversionRun::libraryLogToTerminal = false;
    MclSetLibraryLog(nullptr, nullptr);
    if (rssOnly) return measureRss(std::atof(argv[2]), folder);

    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    QStringList photos;
    if (!writePhotos(dir.path(), photoCount, &photos)) {
        std::fprintf(stderr, "cannot write the photos\n");
        return 1;
    }
    const QString dumpDir = dir.path() + QStringLiteral("/frames");
    QDir().mkpath(dumpDir);

    Made dumpRun, timedRun;
    const ConversionSettings dvd = bench::albumSettings(QStringLiteral("DVD"));
    {
        bench::Album album;
        if (!bench::prepareAlbum(album, folder, photos)) return 1;
        std::printf("dumping the album's frames...\n");
        std::fflush(stdout);
        dumpRun = bench::makeAlbum(album, dvd, dir.path() + QStringLiteral("/dump.mpg"), dumpDir);
    }
    {
        bench::Album album;
        if (!bench::prepareAlbum(album, folder, photos)) return 1;
        std::printf("making the album (%d frames)...\n", dumpRun.frames);
        std::fflush(stdout);
        timedRun = bench::makeAlbum(album, dvd, dir.path() + QStringLiteral("/album.mpg"));
        cleanWorkingTreeAtExit(*album.paths);
    }
    const double rss = peakRssMiB();
    if (dumpRun.seconds <= 0 || timedRun.seconds <= 0 || timedRun.frames != dumpRun.frames) {
        std::fprintf(stderr, "a production failed or the two runs differ (%d and %d frames)\n", dumpRun.frames,
                     timedRun.frames);
        return 1;
    }
    const Plain plainRun = encodePlain(dumpDir, timedRun.frames, dir.path().toStdString() + "/plain.mpg");
    const double plain = plainRun.seconds;
    if (plain <= 0) {
        std::fprintf(stderr, "the plain encode failed\n");
        return 1;
    }
    const double productionFps = timedRun.frames / timedRun.seconds;
    const double plainFps = timedRun.frames / plain;
    std::printf("DVD %dx%d PAL, %d photos, song with LRC and KSC, %d frames\n", kWidth, kHeight, photoCount,
                timedRun.frames);
    std::printf("  production path:     %7.2f frames/s (%.1f s)\n", productionFps, timedRun.seconds);
    std::printf("  plain FFmpeg encode: %7.2f frames/s (%.1f s, video only, from RGB frames in memory)\n", plainFps,
                plain);
    std::printf("  ratio production/plain: %6.3f\n", productionFps / plainFps);
    // CPU time is what a loaded machine does not distort. Production's counts
    // everything the album needs (the song's decoding and sound encoding
    // too); the plain encode's only the video.
    const double productionCpu = 1000.0 * timedRun.cpuSeconds / timedRun.frames;
    const double plainCpu = 1000.0 * plainRun.cpuSeconds / timedRun.frames;
    std::printf("  CPU per frame: production %.2f ms, plain encode %.2f ms; production/plain %.2f (goal <= 1.30)\n",
                productionCpu, plainCpu, productionCpu / plainCpu);
    std::printf("  peak RSS after both productions: %.0f MiB\n", rss);
    std::fflush(stdout);
    if (!measureFitted(folder, photos, dir.path(), productionFps)) return 1;

    if (skipRss) return 0;
    // The children take the program folder in turn.
    instance.release();
    int shortFrames = 0, longFrames = 0;
    double shortMiB = 0, longMiB = 0;
    if (!childRss(argv[0], 30, folder, &shortFrames, &shortMiB) ||
        !childRss(argv[0], 120, folder, &longFrames, &longMiB)) {
        std::fprintf(stderr, "a memory run failed\n");
        return 1;
    }
    std::printf("  peak RSS, %5.1f s album: %6.1f MiB\n", shortFrames / 25.0, shortMiB);
    std::printf("  peak RSS, %5.1f s album: %6.1f MiB (growth %+.1f %%)\n", longFrames / 25.0, longMiB,
                100.0 * (longMiB - shortMiB) / shortMiB);
    return 0;
}

// Frames per second of a 1920 x 1080 "DVD" encode through the media
// conversion layer against the same encode done directly with FFmpeg's
// libraries (image2 demuxer, MJPEG decoder, swscale, MPEG-2 encoder, DVD
// muxer, with the layer's own encoder settings), on the same JPEG frames.
//
//   mcl_bench [frames=500] [rounds=3]
// With more than one round the sides take turns going first and each keeps
// its fastest run.

#include "mcl/mcl.h"
#include "mcl/mcl_profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

using namespace kvm;

namespace {

// Both sides read frames of this size and encode at it, so neither one scales.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The name must match the pattern runPlain hands to the image2 demuxer; frame 7 becomes
// "/frame_007.jpg".
std::string framePath(const QString& dir, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%03d.jpg", i);
    return dir.toStdString() + name;
}

// A photo-like picture: soft gradients, shapes, a little grain.
QImage makePhoto() {
    // A quarter larger than the frame (2400 × 1350), so the zoom and pan in writeFrames never
    // uncover the frame's edge.
    QImage photo(kWidth * 5 / 4, kHeight * 5 / 4, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient sky(0, 0, 0, photo.height());
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(0.6, QColor(230, 200, 160));
    sky.setColorAt(1, QColor(60, 90, 40));
    p.fillRect(photo.rect(), sky);
    // A fixed seed makes the same picture, and so the same JPEG frames, on every run.
    std::mt19937 rng(7);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        const QPointF c(rng() % photo.width(), rng() % photo.height());
        const qreal r = 20 + rng() % 160;
        QRadialGradient g(c, r);
        g.setColorAt(0, QColor::fromHsv(rng() % 360, 120 + rng() % 100, 150 + rng() % 100));
        g.setColorAt(1, QColor::fromHsv(rng() % 360, 80, 90));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, r, r * 0.7);
    }
    p.end();
    for (int y = 0; y < photo.height(); ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, so a scan line can be read as a QRgb
        // array.
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            // Grain of −4 to +4 per pixel, clamped to 0–255 per channel.
            const int n = int(rng() % 9) - 4;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return photo;
}

// Frames of a slow zoom and pan over the photo, as album templates move.
bool writeFrames(const QString& dir, int count) {
    const QImage photo = makePhoto();
    // One frame image is reused; the scaled photo covers all of it each time, so nothing from the
    // last frame shows through.
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        // t runs from 0 to 1 across the frames; a single frame uses 0 to avoid dividing by zero.
        const qreal t = count > 1 ? qreal(i) / (count - 1) : 0;
        const qreal scale = 1.0 + 0.15 * t;
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // At t = 1 the photo is shifted by 240 and 108 px and scaled by 1.15, to 2760 × 1552, so
        // its right and bottom edges still lie at 2520 and 1444, beyond the frame's 1920 × 1080.
        p.translate(-t * kWidth / 8, -t * kHeight / 10);
        p.scale(scale, scale);
        p.drawImage(0, 0, photo);
        p.end();
        // JPEG quality 90; the first failed save stops the writing and main reports it.
        if (!frame.save(QString::fromStdString(framePath(dir, i)), "JPG", 90)) return false;
    }
    return true;
}

struct Frames {
    QString dir;
    int count;
};

// The layer asks for source pictures by index; every index past the last frame is answered with
// the end of the source.
void answer(MclSource source, int index, void* user) {
    const auto* f = static_cast<const Frames*>(user);
    if (index < f->count)
        MclSourceSetFile(source, framePath(f->dir, index).c_str());
    else
        MclSourceFinished(source);
}

double runLayer(const Frames& frames, const std::string& out) {
    MclHandle h = MclCreate();
    // The user pointer is untyped; answer only reads through it.
    MclAssignVideoSource(h, &answer, const_cast<Frames*>(&frames));
    // The DVD PAL preset supplies the encoder settings, while the next lines set the input to
    // 32-bit pixels at the full frame size and the output to the same size.
    MclSetFormatPreset(h, kMclFormatDvd, kMclSystemPal);
    MclVideoSetFormat(h, kWidth, kHeight, 32);
    MclVideoSetOutputSize(h, kWidth, kHeight);
    MclVideoSetFileName(h, out.c_str());
    // Only MclConvert is timed, not the handle's setup or release.
    QElapsedTimer clock;
    clock.start();
    const int done = MclConvert(h);
    const double seconds = clock.nsecsElapsed() / 1e9;
    MclFree(h);
    if (done != kMclTrue) {
        std::fprintf(stderr, "layer failed: %s\n", MclGetErrorStr());
        return -1;
    }
    return seconds;
}

// The plain way: the image2 demuxer reads the numbered files.
double runPlain(const Frames& frames, const std::string& out) {
    // The profile the layer would pick, with bit rates fitted to 1920 × 1080, gives the plain side
    // the same encoder settings.
    mcl::Profile profile = *mcl::chooseProfile(kMclFormatDvd, kMclSystemPal, out);
    mcl::fitBitRates(profile, {kWidth, kHeight});
    // This side's time includes opening the demuxer, decoder, encoder and muxer.
    QElapsedTimer clock;
    clock.start();

    AVFormatContext* in = nullptr;
    const std::string pattern = frames.dir.toStdString() + "/frame_%03d.jpg";
    AVDictionary* opts = nullptr;
    // 25 frames per second, the PAL rate.
    av_dict_set(&opts, "framerate", "25", 0);
    if (avformat_open_input(&in, pattern.c_str(), av_find_input_format("image2"), &opts) < 0) return -1;
    av_dict_free(&opts);
    const AVCodec* jpeg = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* dec = avcodec_alloc_context3(jpeg);
    avcodec_parameters_to_context(dec, in->streams[0]->codecpar);
    avcodec_open2(dec, jpeg, nullptr);

    const AVCodec* mpeg2 = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    AVCodecContext* enc = avcodec_alloc_context3(mpeg2);
    enc->width = kWidth;
    enc->height = kHeight;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->framerate = profile.video.frameRate;
    // With the time base as the inverse frame rate, a frame's pts is just its number.
    enc->time_base = av_inv_q(profile.video.frameRate);
    enc->sample_aspect_ratio = AVRational{1, 1};
    enc->gop_size = profile.video.gop;
    enc->max_b_frames = profile.video.bFrames;
    enc->bit_rate = profile.video.bitRate;
    enc->rc_max_rate = profile.video.maxRate;
    enc->rc_buffer_size = profile.video.bufferSize;
    // Zero lets libavcodec choose the number of threads.
    enc->thread_count = 0;
    if (avcodec_open2(enc, mpeg2, nullptr) < 0) return -1;

    AVFormatContext* mux = nullptr;
    avformat_alloc_output_context2(&mux, nullptr, "dvd", out.c_str());
    AVStream* st = avformat_new_stream(mux, nullptr);
    avcodec_parameters_from_context(st->codecpar, enc);
    st->time_base = enc->time_base;
    // The encoder's coded side data is copied onto the stream so the muxer writes it.
    for (int i = 0; i < enc->nb_coded_side_data; ++i) {
        const AVPacketSideData& sd = enc->coded_side_data[i];
        std::memcpy(av_stream_new_side_data(st, sd.type, sd.size), sd.data, sd.size);
    }
    avio_open(&mux->pb, out.c_str(), AVIO_FLAG_WRITE);
    if (avformat_write_header(mux, nullptr) < 0) return -1;

    AVPacket* pkt = av_packet_alloc();
    AVPacket* outPkt = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    AVFrame* yuv = av_frame_alloc();
    yuv->width = kWidth;
    yuv->height = kHeight;
    yuv->format = AV_PIX_FMT_YUV420P;
    av_frame_get_buffer(yuv, 0);
    SwsContext* sws = nullptr;
    int64_t pts = 0;
    // Fetches every packet the encoder has ready and moves its times from the encoder's time base
    // to the stream's before writing.
    auto drain = [&] {
        while (avcodec_receive_packet(enc, outPkt) >= 0) {
            av_packet_rescale_ts(outPkt, enc->time_base, st->time_base);
            outPkt->stream_index = 0;
            av_interleaved_write_frame(mux, outPkt);
        }
    };
    while (av_read_frame(in, pkt) >= 0) {
        avcodec_send_packet(dec, pkt);
        av_packet_unref(pkt);
        while (avcodec_receive_frame(dec, decoded) >= 0) {
            // The scaler is made from the first decoded frame's size and pixel format and reused
            // for every later frame.
            if (!sws)
                sws = sws_getContext(decoded->width, decoded->height, AVPixelFormat(decoded->format), kWidth, kHeight,
                                     AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
            // The encoder may still hold a reference to the last buffer, so yuv gets a writable
            // one before it is overwritten.
            av_frame_make_writable(yuv);
            sws_scale(sws, decoded->data, decoded->linesize, 0, decoded->height, yuv->data, yuv->linesize);
            // pts also counts the frames sent, which the result is checked against at the end.
            yuv->pts = pts++;
            avcodec_send_frame(enc, yuv);
            drain();
            av_frame_unref(decoded);
        }
    }
    // A null frame flushes the frames the encoder still holds; their packets are drained before
    // the trailer.
    avcodec_send_frame(enc, nullptr);
    drain();
    av_write_trailer(mux);
    const double seconds = clock.nsecsElapsed() / 1e9;

    avio_closep(&mux->pb);
    avformat_free_context(mux);
    sws_freeContext(sws);
    av_frame_free(&decoded);
    av_frame_free(&yuv);
    av_packet_free(&pkt);
    av_packet_free(&outPkt);
    avcodec_free_context(&enc);
    avcodec_free_context(&dec);
    avformat_close_input(&in);
    // Any frame lost on the way counts as a failure (−1).
    return pts == frames.count ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric or non-positive argument gives 1.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    std::printf("writing %d JPEG frames of %d x %d...\n", count, kWidth, kHeight);
    // Flushed so the message shows before the slow writing.
    std::fflush(stdout);
    if (!writeFrames(dir.path(), count)) {
        std::fprintf(stderr, "cannot write the frames\n");
        return 1;
    }
    const Frames frames{dir.path(), count};
    const std::string layerOut = dir.path().toStdString() + "/layer.mpg";
    const std::string plainOut = dir.path().toStdString() + "/plain.mpg";

    // Each side keeps its fastest time over all rounds.
    double layer = 0, plain = 0;
    for (int r = 0; r < rounds; ++r) {
        // Alternate which side goes first, so neither always gets the warmer machine.
        double l = 0, p = 0;
        if (r % 2 == 0) {
            l = runLayer(frames, layerOut);
            p = runPlain(frames, plainOut);
        } else {
            p = runPlain(frames, plainOut);
            l = runLayer(frames, layerOut);
        }
        // runLayer and runPlain return −1 on failure.
        if (p <= 0 || l <= 0) {
            std::fprintf(stderr, "a conversion failed\n");
            return 1;
        }
        plain = r == 0 ? p : std::min(plain, p);
        layer = r == 0 ? l : std::min(layer, l);
    }
    // Example: 500 frames in 20 s gives 25 frames/s.
    const double layerFps = count / layer;
    const double plainFps = count / plain;
    std::printf("DVD %dx%d, %d frames, %d round(s)\n", kWidth, kHeight, count, rounds);
    std::printf("  layer (Mcl*):        %7.2f frames/s\n", layerFps);
    std::printf("  plain FFmpeg:        %7.2f frames/s\n", plainFps);
    // Above 1 the layer is faster than plain FFmpeg.
    std::printf("  ratio layer/plain:   %7.3f\n", layerFps / plainFps);
    return 0;
}

/*
 * Makes test inputs for media conversion and decodes the outputs to check them. writeJpeg,
 * writeNoiseJpeg and writeMp3 write source files. forEachVideoFrame opens a file with libavformat,
 * decodes its best video stream and hands each frame to a callback; coloursAt uses it to sample
 * one pixel per frame. probeMedia decodes the best video and best audio streams in one pass over
 * the packets and fills a MediaInfo with codec names, frame and sample counts, and a colour read
 * by colourAt from the first frame. colourAt turns packed RGB, palette and planar YUV pixels into
 * a QColor.
 */
#pragma once

#include "audio/tone_mp3.h"

// Media for the conversion tests: JPEG frames, a sine tone as MP3, and a
// reader that decodes an output completely to say what it holds.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace kvm::test {

// A flat picture with a darker band, so a scaler that swaps lines shows.
inline bool writeJpeg(const QString& path, QColor colour, int width = 320, int height = 176) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    // The band covers the top eighth of the rows (22 of 176 by default), so a picture flipped
    // upside down shows it at the bottom instead.
    for (int y = 0; y < height / 8; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, colour.darker(150));
    // Quality 90 is passed to Qt's JPEG writer; the result is false when the image could not be
    // saved.
    return image.save(path, "JPG", 90);
}

// Random pixels: a picture that costs the encoder many bits.
inline bool writeNoiseJpeg(const QString& path, int width = 320, int height = 176) {
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same noise on every run, so encoded sizes stay comparable between
    // runs.
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the linear congruential state become the RGB value, and the alpha
            // byte is forced to opaque.
            image.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    return image.save(path, "JPG", 90);
}

// A stereo tone of `seconds`, encoded by libmp3lame into an MP3 file.
inline bool writeMp3(const std::string& path, double seconds, int rate = 44100) {
    ToneMp3 tone;
    tone.seconds = seconds;
    tone.sampleRate = rate;
    tone.channels = 2;
    // Only the length and the sample rate vary per call; the tone is always stereo at 128 kbit/s.
    tone.bitRate = 128000;
    return writeToneMp3(QString::fromStdString(path), tone, nullptr);
}

// What a decoded output holds.
struct MediaInfo {
    // Set once the container opens and its stream info is read; every other field stays at its
    // default when this is false.
    bool opened = false;
    std::string container;  // demuxer name, e.g. "mpeg", "avi", "image2"
    std::string videoCodec;
    std::string audioCodec;
    int width = 0;
    int height = 0;
    int64_t frames = 0;      // decoded video frames
    AVRational frameRate{0, 1};
    int64_t audioSamples = 0;  // decoded audio samples
    int sampleRate = 0;
    QColor firstColour;  // middle pixel of the first frame

    // The duration is frames times den over num, e.g. 50 frames at 25/1 give 2.0 seconds; a zero
    // numerator yields 0 and avoids a division by zero.
    double videoSeconds() const { return frameRate.num ? double(frames) * frameRate.den / frameRate.num : 0.0; }
    // libavcodec counts nb_samples per channel, so 88200 stereo samples at 44100 Hz are 2.0
    // seconds, not 1.0.
    double audioSeconds() const { return sampleRate ? double(audioSamples) / sampleRate : 0.0; }
};

// The colour of pixel (x, y) of a decoded frame; works for the YUV and RGB
// layouts the outputs use.
inline QColor colourAt(const AVFrame* f, int x, int y) {
    const AVPixelFormat fmt = AVPixelFormat(f->format);
    if (fmt == AV_PIX_FMT_BGR24 || fmt == AV_PIX_FMT_BGRA || fmt == AV_PIX_FMT_RGB24 || fmt == AV_PIX_FMT_BGR0) {
        // BGRA and BGR0 carry a fourth byte per pixel; BGR24 and RGB24 carry three.
        const int bpp = (fmt == AV_PIX_FMT_BGRA || fmt == AV_PIX_FMT_BGR0) ? 4 : 3;
        const uint8_t* p = f->data[0] + y * f->linesize[0] + x * bpp;
        // Only RGB24 stores red first; the three BGR layouts keep red in the third byte.
        return fmt == AV_PIX_FMT_RGB24 ? QColor(p[0], p[1], p[2]) : QColor(p[2], p[1], p[0]);
    }
    if (fmt == AV_PIX_FMT_PAL8) {
        const uint8_t index = f->data[0][y * f->linesize[0] + x];
        // The palette in data[1] holds 32-bit entries indexed by the pixel byte, with red in bits
        // 16 to 23.
        const uint32_t argb = reinterpret_cast<const uint32_t*>(f->data[1])[index];
        return QColor((argb >> 16) & 255, (argb >> 8) & 255, argb & 255);
    }
    // Full-range samples are recognised either by a YUVJ format or by the frame's colour range
    // flag.
    const bool full = fmt == AV_PIX_FMT_YUVJ420P || fmt == AV_PIX_FMT_YUVJ422P || fmt == AV_PIX_FMT_YUVJ444P ||
                      f->color_range == AVCOL_RANGE_JPEG;
    // 444 formats keep chroma at full resolution. Any other planar format halves the chroma
    // column, and only 420 also halves the row, so pixel (101, 51) of a yuv420p frame reads chroma
    // at (50, 25).
    const int cx = fmt == AV_PIX_FMT_YUV444P || fmt == AV_PIX_FMT_YUVJ444P ? x : x / 2;
    const int cy = fmt == AV_PIX_FMT_YUV420P || fmt == AV_PIX_FMT_YUVJ420P ? y / 2 : y;
    double Y = f->data[0][y * f->linesize[0] + x];
    double U = f->data[1][cy * f->linesize[1] + cx] - 128.0;
    double V = f->data[2][cy * f->linesize[2] + cx] - 128.0;
    if (!full) {
        // Limited-range luma spans 16 to 235, so 235 maps to (235 - 16) * 255 / 219 = 255; chroma
        // spans 224 steps around 128 and is stretched to 255.
        Y = (Y - 16) * 255.0 / 219.0;
        U *= 255.0 / 224.0;
        V *= 255.0 / 224.0;
    }
    auto clamp = [](double v) { return std::max(0, std::min(255, int(std::lround(v)))); };
    // The BT.601 factors turn Y, U and V into red, green and blue; each result is rounded and
    // clamped to 0..255.
    return QColor(clamp(Y + 1.402 * V), clamp(Y - 0.344136 * U - 0.714136 * V), clamp(Y + 1.772 * U));
}

namespace detail {
// Samples at half the width and three quarters of the height, below the dark band that writeJpeg
// draws across the top eighth.
inline QColor middleColour(const AVFrame* f) { return colourAt(f, f->width / 2, f->height * 3 / 4); }
}  // namespace detail

// Hands every video frame of the file to `each`, in decoding order; false
// when the file has no video that opens.
inline bool forEachVideoFrame(const std::string& path, const std::function<void(const AVFrame*)>& each) {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return false;
    // The guard closes the input on every return path, including the early failures below.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> inGuard(in, [](AVFormatContext* f) {
        avformat_close_input(&f);
    });
    if (avformat_find_stream_info(in, nullptr) < 0) return false;
    // Picks the stream libavformat ranks best among the video streams; a file with only audio
    // returns false here.
    const int stream = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return false;
    const AVCodec* codec = avcodec_find_decoder(in->streams[stream]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, in->streams[stream]->codecpar);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // The frame is unreferenced after each callback, so a callback must copy whatever it needs
    // before returning.
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            each(frame);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in, packet) >= 0) {
        // Packets of other streams are skipped; a packet the decoder refuses is dropped without
        // stopping the read.
        if (packet->stream_index == stream && avcodec_send_packet(ctx, packet) >= 0) receive();
        av_packet_unref(packet);
    }
    // An empty packet puts the decoder into draining mode, so the frames it still buffers come out
    // in the final receive.
    avcodec_send_packet(ctx, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return true;
}

// The colour at one spot of every video frame of the file, in order.
inline std::vector<QColor> coloursAt(const std::string& path, QPoint at) {
    std::vector<QColor> colours;
    // The return value of forEachVideoFrame is ignored, so a file that does not open yields an
    // empty vector.
    forEachVideoFrame(path, [&](const AVFrame* f) { colours.push_back(colourAt(f, at.x(), at.y())); });
    return colours;
}

// Decodes every packet of the file.
inline MediaInfo probeMedia(const std::string& path) {
    MediaInfo info;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return info;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> inGuard(in, [](AVFormatContext* f) {
        avformat_close_input(&f);
    });
    if (avformat_find_stream_info(in, nullptr) < 0) return info;
    info.opened = true;
    // The demuxer's short name, such as "avi" or "image2", identifies the container.
    info.container = in->iformat->name;
    struct Decoder {
        int stream = -1;
        AVCodecContext* ctx = nullptr;
    } video, audio;
    // A stream type absent from the file leaves ctx null, and both loops below skip that decoder.
    auto openDecoder = [&](AVMediaType type, Decoder& d) {
        d.stream = av_find_best_stream(in, type, -1, -1, nullptr, 0);
        if (d.stream < 0) return;
        const AVCodecParameters* par = in->streams[d.stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        d.ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(d.ctx, par);
        avcodec_open2(d.ctx, codec, nullptr);
    };
    openDecoder(AVMEDIA_TYPE_VIDEO, video);
    openDecoder(AVMEDIA_TYPE_AUDIO, audio);
    if (video.ctx) {
        info.videoCodec = avcodec_get_name(video.ctx->codec_id);
        // r_frame_rate is the stream's base frame rate, used by videoSeconds to turn the frame
        // count into seconds.
        info.frameRate = in->streams[video.stream]->r_frame_rate;
    }
    if (audio.ctx) {
        info.audioCodec = avcodec_get_name(audio.ctx->codec_id);
        info.sampleRate = audio.ctx->sample_rate;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto receive = [&](Decoder& d) {
        while (avcodec_receive_frame(d.ctx, frame) >= 0) {
            // The two decoders are told apart by address, since both share this lambda and the one
            // frame buffer.
            if (&d == &video) {
                // The post-increment is 0 only on the first video frame, so width, height and
                // colour come from that frame alone.
                if (info.frames++ == 0) {
                    info.width = frame->width;
                    info.height = frame->height;
                    info.firstColour = detail::middleColour(frame);
                }
            } else {
                info.audioSamples += frame->nb_samples;
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in, packet) >= 0) {
        // Each packet goes to at most one decoder, the one whose stream index it carries, and is
        // drained at once so the frame buffer is reused.
        for (Decoder* d : {&video, &audio}) {
            if (d->ctx && packet->stream_index == d->stream) {
                avcodec_send_packet(d->ctx, packet);
                receive(*d);
            }
        }
        av_packet_unref(packet);
    }
    // Drains each opened decoder in turn and frees its context once its last frames have been
    // counted.
    for (Decoder* d : {&video, &audio}) {
        if (!d->ctx) continue;
        avcodec_send_packet(d->ctx, nullptr);
        receive(*d);
        avcodec_free_context(&d->ctx);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return info;
}

}  // namespace kvm::test

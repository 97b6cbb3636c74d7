/*
 * Encodes a generated tone to an MP3 file through libavformat's MP3 muxer and the libmp3lame
 * encoder, with ToneMp3 choosing the length, rate, channel count, bit-rate mode and which tags
 * surround the audio. writeToneMp3 opens the encoder and muxer, writes the header with the tag
 * options, feeds planar float frames of the encoder's frame size, flushes, writes the trailer, and
 * can then rewrite the file with a padding-only tag in front. Mp3Writer holds every libav object
 * of one write, so any early return frees them. Its drain passes finished packets from the encoder
 * to the muxer after each send.
 */
#pragma once

// Writes short MP3 files of known length with libavcodec's LAME encoder, for
// the length tests and the length benchmark.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace kvm::test {

struct ToneMp3 {
    double seconds = 1.0;
    int sampleRate = 44100;
    int channels = 1;
    int bitRate = 64000;      // constant bit rate unless vbrQuality >= 0
    int vbrQuality = -1;      // LAME VBR quality 0 (best) ... 9
    bool xingHeader = true;   // the frame that tells readers the frame count
    bool id3v2 = true;        // the muxer's own small tag
    int leadingTagBytes = 0;  // an extra ID3v2 tag of this much padding in front
    bool trailingId3v1 = false;
    // Silence, then noise: VBR frames of very different sizes.
    bool quietThenNoisy = false;

    // Rounded to the nearest sample: 1.5 s at 44100 Hz gives 66150 samples.
    long long sampleCount() const { return std::llround(seconds * sampleRate); }
};

namespace detail {

// Turns a negative libav return code into its text; the buffer starts zeroed, so even an unknown
// code yields a terminated string.
inline QString averror(int rc) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, text, sizeof text);
    return QString::fromUtf8(text);
}

struct Mp3Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    // avio_closep nulls pb, so a file already closed at the end of writeToneMp3 is not closed a
    // second time here.
    ~Mp3Writer() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    // Pulls every packet the encoder has ready and moves its timestamps from the codec's
    // 1/sampleRate base to the stream's base, which the muxer may have changed when writing the
    // header. EAGAIN (more input needed) and EOF (fully flushed) both end the loop as success; any
    // other code is returned.
    int drain() {
        int rc;
        while ((rc = avcodec_receive_packet(codec, packet)) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((rc = av_interleaved_write_frame(format, packet)) < 0) return rc;
        }
        return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? 0 : rc;
    }
};

// An ID3v2.3 tag that holds nothing but padding.
inline QByteArray paddingTag(int bytes) {
    // ID3v2 header: "ID3", version 3, revision 0 and no flags, followed by the four size bytes.
    QByteArray tag("ID3\x03\x00\x00", 6);
    // The size is syncsafe, seven bits per byte with the most significant first: 1000 bytes gives
    // 0, 0, 7, 104. The whole tag is ten bytes plus the padding.
    for (int shift = 21; shift >= 0; shift -= 7) tag.append(char((bytes >> shift) & 0x7f));
    tag.append(QByteArray(bytes, '\0'));
    return tag;
}

}  // namespace detail

inline bool writeToneMp3(const QString& path, const ToneMp3& tone, QString* error) {
    // Sets the message only on failure and returns false for the caller to pass on; error must
    // point to a QString.
    auto fail = [error](const QString& what, int rc = 0) {
        *error = rc ? what + QStringLiteral(": ") + detail::averror(rc) : what;
        return false;
    };
    const AVCodec* encoder = avcodec_find_encoder_by_name("libmp3lame");
    if (!encoder) return fail(QStringLiteral("no libmp3lame encoder"));
    const QByteArray name = QFile::encodeName(path);
    detail::Mp3Writer w;
    int rc = avformat_alloc_output_context2(&w.format, nullptr, "mp3", name.constData());
    if (rc < 0) return fail(QStringLiteral("no MP3 muxer"), rc);
    w.codec = avcodec_alloc_context3(encoder);
    w.codec->sample_rate = tone.sampleRate;
    w.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&w.codec->ch_layout, tone.channels);
    // One tick per sample, so each frame's pts below is simply the index of its first sample.
    w.codec->time_base = AVRational{1, tone.sampleRate};
    // A non-negative quality switches to VBR through the fixed-quality flag, and bitRate is then
    // ignored.
    if (tone.vbrQuality >= 0) {
        w.codec->flags |= AV_CODEC_FLAG_QSCALE;
        w.codec->global_quality = FF_QP2LAMBDA * tone.vbrQuality;
    } else {
        w.codec->bit_rate = tone.bitRate;
    }
    if ((rc = avcodec_open2(w.codec, encoder, nullptr)) < 0) return fail(QStringLiteral("cannot open LAME"), rc);
    w.stream = avformat_new_stream(w.format, nullptr);
    w.stream->time_base = w.codec->time_base;
    // Copied after avcodec_open2, so the stream parameters carry what the opened encoder settled
    // on.
    avcodec_parameters_from_context(w.stream->codecpar, w.codec);
    if ((rc = avio_open(&w.format->pb, name.constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(QStringLiteral("cannot create ") + path, rc);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "write_xing", tone.xingHeader ? "1" : "0", 0);
    // Version 0 leaves out the muxer's ID3v2 tag.
    av_dict_set(&options, "id3v2_version", tone.id3v2 ? "4" : "0", 0);
    av_dict_set(&options, "write_id3v1", tone.trailingId3v1 ? "1" : "0", 0);
    // Gives the trailing ID3v1 tag a title to carry.
    if (tone.trailingId3v1) av_dict_set(&w.format->metadata, "title", "tone", 0);
    rc = avformat_write_header(w.format, &options);
    av_dict_free(&options);
    if (rc < 0) return fail(QStringLiteral("cannot write the header"), rc);

    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    // A fixed seed makes the noisy half come out the same on every run.
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> spread(-0.6f, 0.6f);
    const long long total = tone.sampleCount();
    // With a frame size of 1152, 1 s at 44100 Hz is 38 full frames followed by a last frame of 324
    // samples.
    const int frameSize = w.codec->frame_size;
    for (long long at = 0; at < total; at += frameSize) {
        const int n = int(std::min<long long>(frameSize, total - at));
        // Unref before each refill, so av_frame_get_buffer allocates fresh buffers sized for this
        // frame's n samples.
        av_frame_unref(w.frame);
        w.frame->nb_samples = n;
        w.frame->format = w.codec->sample_fmt;
        w.frame->sample_rate = tone.sampleRate;
        av_channel_layout_copy(&w.frame->ch_layout, &w.codec->ch_layout);
        if ((rc = av_frame_get_buffer(w.frame, 0)) < 0) return fail(QStringLiteral("out of memory"), rc);
        for (int i = 0; i < n; ++i) {
            const long long s = at + i;
            // A 440 Hz sine at amplitude 0.3. With quietThenNoisy the first half is silent and the
            // second half adds noise of up to ±0.6, so peaks stay within ±0.9.
            float v = 0.3f * float(std::sin(2.0 * M_PI * 440.0 * double(s) / tone.sampleRate));
            if (tone.quietThenNoisy) v = s < total / 2 ? 0.0f : v + spread(noise);
            // Planar float gives each channel its own plane, and every channel gets the same
            // value.
            for (int c = 0; c < tone.channels; ++c) reinterpret_cast<float*>(w.frame->data[c])[i] = v;
        }
        w.frame->pts = at;
        if ((rc = avcodec_send_frame(w.codec, w.frame)) < 0 || (rc = w.drain()) < 0)
            return fail(QStringLiteral("encoding failed"), rc);
    }
    // A null frame flushes the encoder; the drain that follows ends on EOF.
    if ((rc = avcodec_send_frame(w.codec, nullptr)) < 0 || (rc = w.drain()) < 0)
        return fail(QStringLiteral("encoding failed at the end"), rc);
    if ((rc = av_write_trailer(w.format)) < 0) return fail(QStringLiteral("cannot finish the file"), rc);
    // Closing here finishes the file before the optional reread below.
    avio_closep(&w.format->pb);

    // Reads the finished file back and rewrites it whole with the padding tag first; when id3v2 is
    // also set, the muxer's own tag follows the padding tag.
    if (tone.leadingTagBytes > 0) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot reopen ") + path);
        const QByteArray body = f.readAll();
        f.close();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(QStringLiteral("cannot rewrite ") + path);
        f.write(detail::paddingTag(tone.leadingTagBytes) + body);
    }
    return true;
}

}  // namespace kvm::test

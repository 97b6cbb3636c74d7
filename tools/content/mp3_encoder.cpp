/*
 * Encodes planar float stereo samples into an MP3 file through FFmpeg. It opens the libmp3lame
 * encoder at 160 kbit/s with the audio's own sample rate and puts title, artist and album into the
 * muxer's metadata. It then feeds the samples in encoder-sized frames, flushes the encoder and
 * writes the trailer. Session owns every FFmpeg object, so each early return frees them. Output
 * goes to a ".part" file that replaces the target only once complete, and failures come back as
 * text with FFmpeg's message appended when there is a code.
 */
#include "mp3_encoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace kvm::content {

namespace {

// The zeroed buffer is sized to FFmpeg's maximum error string length.
QString averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Owns the FFmpeg objects of one encoding so every exit path frees them.
struct Session {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Packet and frame go first, then the codec, then the format; the output file is closed
    // through avio_closep before the context is freed, because avformat_free_context does not
    // close pb.
    ~Session() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Pulls every packet the encoder has ready, moves its timestamps from the codec's one-sample time
// base to the stream's, and hands it to the muxer. EAGAIN (more input needed) and EOF (flush
// finished) both end the loop with 0, and any other code is returned.
int drain(Session& s, AVStream* stream) {
    int rc;
    while ((rc = avcodec_receive_packet(s.codec, s.packet)) == 0) {
        av_packet_rescale_ts(s.packet, s.codec->time_base, stream->time_base);
        s.packet->stream_index = stream->index;
        if ((rc = av_interleaved_write_frame(s.format, s.packet)) < 0) return rc;
    }
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? 0 : rc;
}

}  // namespace

bool writeMp3(const StereoAudio& audio, const Mp3Tags& tags, const QString& path, QString* error) {
    auto fail = [error](const QString& what, int code) {
        *error = code ? QStringLiteral("%1: %2").arg(what, averror(code)) : what;
        return false;
    };
    const AVCodec* encoder = avcodec_find_encoder_by_name("libmp3lame");
    if (!encoder) return fail(QStringLiteral("this FFmpeg has no libmp3lame encoder"), 0);
    // The result is not checked here; a folder that cannot be made shows up as the avio_open
    // failure below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Encode beside the target and rename at the end, so a failed run leaves no partial song.
    const QString partial = path + QStringLiteral(".part");
    const QByteArray partialName = QFile::encodeName(partial);

    Session s;
    int rc = avformat_alloc_output_context2(&s.format, nullptr, "mp3", partialName.constData());
    if (rc < 0) return fail(QStringLiteral("no MP3 muxer"), rc);
    s.codec = avcodec_alloc_context3(encoder);
    s.codec->sample_rate = audio.sampleRate;
    // Planar float gives one plane per channel, so each channel is copied straight into its own
    // data plane.
    s.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s.codec->bit_rate = 160000;
    av_channel_layout_default(&s.codec->ch_layout, 2);
    // With a time base of one sample, a frame's pts is simply the index of its first sample.
    s.codec->time_base = AVRational{1, audio.sampleRate};
    if ((rc = avcodec_open2(s.codec, encoder, nullptr)) < 0) return fail(QStringLiteral("cannot open the MP3 encoder"), rc);

    AVStream* stream = avformat_new_stream(s.format, nullptr);
    // The muxer may change this time base when the header is written, which is why drain rescales
    // every packet.
    stream->time_base = s.codec->time_base;
    avcodec_parameters_from_context(stream->codecpar, s.codec);
    av_dict_set(&s.format->metadata, "title", tags.title.toUtf8().constData(), 0);
    av_dict_set(&s.format->metadata, "artist", tags.artist.toUtf8().constData(), 0);
    av_dict_set(&s.format->metadata, "album", tags.album.toUtf8().constData(), 0);
    if ((rc = avio_open(&s.format->pb, partialName.constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(QStringLiteral("cannot create %1").arg(partial), rc);
    if ((rc = avformat_write_header(s.format, nullptr)) < 0) return fail(QStringLiteral("cannot write the MP3 header"), rc);

    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    // The encoder fixes its frame size when opened; e.g. with 1152 and 2500 samples the loop sends
    // frames of 1152, 1152 and 196.
    const int frameSize = s.codec->frame_size;
    // The sample count comes from the left channel, so the right channel must hold at least as
    // many samples.
    const size_t total = audio.left.size();
    for (size_t at = 0; at < total; at += size_t(frameSize)) {
        const int n = int(std::min<size_t>(size_t(frameSize), total - at));
        // Unreferencing drops the previous buffer so av_frame_get_buffer allocates one sized for
        // this frame's nb_samples.
        av_frame_unref(s.frame);
        s.frame->nb_samples = n;
        s.frame->format = s.codec->sample_fmt;
        s.frame->sample_rate = s.codec->sample_rate;
        av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout);
        if ((rc = av_frame_get_buffer(s.frame, 0)) < 0) return fail(QStringLiteral("out of memory"), rc);
        std::memcpy(s.frame->data[0], audio.left.data() + at, sizeof(float) * size_t(n));
        std::memcpy(s.frame->data[1], audio.right.data() + at, sizeof(float) * size_t(n));
        s.frame->pts = int64_t(at);
        if ((rc = avcodec_send_frame(s.codec, s.frame)) < 0 || (rc = drain(s, stream)) < 0)
            return fail(QStringLiteral("MP3 encoding failed"), rc);
    }
    // A null frame puts the encoder into flush mode; drain then collects its delayed packets until
    // EOF.
    if ((rc = avcodec_send_frame(s.codec, nullptr)) < 0 || (rc = drain(s, stream)) < 0)
        return fail(QStringLiteral("MP3 encoding failed at the end"), rc);
    if ((rc = av_write_trailer(s.format)) < 0) return fail(QStringLiteral("cannot finish the MP3 file"), rc);
    // The file is closed before the rename so every byte is written and the handle released;
    // avio_closep also nulls pb, so the Session destructor does not close it again.
    avio_closep(&s.format->pb);

    // QFile::rename does not overwrite an existing file, so an older song is removed first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) return fail(QStringLiteral("cannot rename %1").arg(partial), 0);
    return true;
}

}  // namespace kvm::content

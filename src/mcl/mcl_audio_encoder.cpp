/*
 * Opens a stereo audio encoder by name, owns the FIFO that the decoders fill, and turns FIFO
 * contents into encoder frames whose time stamps count samples, filling with silence what the FIFO
 * lacks. open must succeed before shape, encode or flush, since all of them use the codec context.
 * Packets pass through encodeAndDrain to the caller's sink.
 */
#include "mcl/mcl_audio_encoder.h"

#include "mcl/mcl.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>

namespace kvm::mcl {

bool AudioEncoder::open(const AudioSettings& s, bool globalHeader, Failure* failure) {
    const AVCodec* codec = avcodec_find_encoder_by_name(s.encoder);
    if (!codec) {
        *failure = {kMclErrorEncoder, std::string("The audio encoder ") + s.encoder + " is not available"};
        return false;
    }
    ctx_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = ctx_.get();
    c->sample_rate = s.sampleRate;
    c->bit_rate = s.bitRate;
    // Uses the codec's first listed sample format, or planar float when it lists none.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&c->ch_layout, 2);
    // One tick per sample, so pts equals the number of samples encoded before the frame.
    c->time_base = AVRational{1, s.sampleRate};
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int ret = avcodec_open2(c, codec, nullptr);
    if (ret < 0) {
        *failure = {kMclErrorEncoder,
                    std::string("The audio encoder ") + s.encoder + " refused its settings: " + avErrorText(ret)};
        ctx_.reset();
        return false;
    }
    // 1152 is used when the codec gives no fixed frame size. The FIFO starts at four frames;
    // av_audio_fifo_write grows it when needed.
    frameSize_ = c->frame_size > 0 ? c->frame_size : 1152;
    fifo_.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, frameSize_ * 4));
    if (!fifo_) {
        *failure = {kMclErrorEncoder, "Out of memory for the sound"};
        return false;
    }
    return true;
}

SampleShape AudioEncoder::shape() const {
    SampleShape s;
    s.format = ctx_->sample_fmt;
    s.sampleRate = ctx_->sample_rate;
    av_channel_layout_copy(&s.layout, &ctx_->ch_layout);
    return s;
}

bool AudioEncoder::encode(int count, const PacketSink& sink, Failure* failure) {
    if (count <= 0) return true;
    av_frame_unref(frame_.get());
    frame_->nb_samples = count;
    frame_->format = ctx_->sample_fmt;
    frame_->sample_rate = ctx_->sample_rate;
    av_channel_layout_copy(&frame_->ch_layout, &ctx_->ch_layout);
    if (av_frame_get_buffer(frame_.get(), 0) < 0) {
        *failure = {kMclErrorEncoder, "Out of memory for the sound"};
        return false;
    }
    const int music =
        std::max(0, av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->extended_data), count));
    // Example: count 1152 with 400 samples in the FIFO gives 400 samples of music and 752 of
    // silence.
    if (music < count)
        av_samples_set_silence(frame_->extended_data, music, count - music, ctx_->ch_layout.nb_channels,
                               ctx_->sample_fmt);
    frame_->pts = nextPts_;
    // pts advances by count even for silence, so samplesEncoded includes the silent samples.
    nextPts_ += count;
    return encodeAndDrain(ctx_.get(), frame_.get(), packet_.get(), sink, "Audio", failure);
}

bool AudioEncoder::flush(const PacketSink& sink, Failure* failure) {
    // A null frame puts the encoder in drain mode and writes its remaining packets.
    return encodeAndDrain(ctx_.get(), nullptr, packet_.get(), sink, "Audio", failure);
}

}  // namespace kvm::mcl

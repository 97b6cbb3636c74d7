#include "mcl/mcl_video_encoder.h"

#include "mcl/mcl.h"

namespace kvm::mcl {

bool VideoEncoder::open(const VideoSettings& s, Size size, bool globalHeader, Failure* failure) {
    const AVCodec* codec =
        s.encoder.empty() ? avcodec_find_encoder(s.codec) : avcodec_find_encoder_by_name(s.encoder.c_str());
    if (!codec) {
        *failure = {kMclErrorEncoder, "The video encoder " +
                                          (s.encoder.empty() ? std::string(avcodec_get_name(s.codec)) : s.encoder) +
                                          " is not available"};
        return false;
    }
    ctx_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = ctx_.get();
    c->width = size.width;
    c->height = size.height;
    c->pix_fmt = s.pixelFormat;
    c->framerate = s.frameRate;
    c->time_base = av_inv_q(s.frameRate);
    c->sample_aspect_ratio = AVRational{1, 1};
    c->gop_size = s.gop;
    c->max_b_frames = s.bFrames;
    c->colorspace = s.colorSpace;
    c->color_primaries = s.colorPrimaries;
    c->color_trc = s.colorTransfer;
    AVDictionary* options = nullptr;
    if (s.bitRate > 0) {
        c->bit_rate = s.bitRate;
        c->rc_max_rate = s.maxRate;
        c->rc_buffer_size = s.bufferSize;
    } else if (s.crf >= 0) {
        c->rc_max_rate = s.maxRate;
        c->rc_buffer_size = s.bufferSize;
        if (s.level > 0) c->level = s.level;
        av_dict_set_int(&options, "crf", s.crf, 0);
        if (s.preset) av_dict_set(&options, "preset", s.preset, 0);
        if (s.encoderParams) av_dict_set(&options, "x264-params", s.encoderParams, 0);
        if (s.profile) av_dict_set(&options, "profile", s.profile, 0);
    } else {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * s.quality;
    }
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c->thread_count = 0;  // as many as the machine has
    const int ret = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (ret < 0) {
        *failure = {kMclErrorEncoder, std::string("The video encoder ") + codec->name + " refused " +
                                          std::to_string(size.width) + " x " + std::to_string(size.height) + ": " +
                                          avErrorText(ret)};
        ctx_.reset();
        return false;
    }
    scaled_ = makeFrame();
    scaled_->width = size.width;
    scaled_->height = size.height;
    scaled_->format = s.pixelFormat;
    if (av_frame_get_buffer(scaled_.get(), 0) < 0) {
        *failure = {kMclErrorEncoder, "Out of memory for a picture"};
        return false;
    }
    return true;
}

bool VideoEncoder::encode(const AVFrame* picture, int64_t copies, const PacketSink& sink, Failure* failure) {
    if (copies <= 0) return true;
    // The encoder may still hold the previous picture's buffer as a reference.
    if (av_frame_make_writable(scaled_.get()) < 0) {
        *failure = {kMclErrorEncoder, "Out of memory for a picture"};
        return false;
    }
    if (!scaler_.convert(picture, scaled_.get(), failure)) return false;
    for (int64_t i = 0; i < copies; ++i) {
        scaled_->pts = nextPts_++;
        if (!encodeAndDrain(ctx_.get(), scaled_.get(), packet_.get(), sink, "Video", failure)) return false;
    }
    return true;
}

bool VideoEncoder::flush(const PacketSink& sink, Failure* failure) {
    return encodeAndDrain(ctx_.get(), nullptr, packet_.get(), sink, "Video", failure);
}

}  // namespace kvm::mcl

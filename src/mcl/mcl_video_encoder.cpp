/*
 * Wraps one libavcodec video encoder. open sets up the codec context from the settings and
 * allocates scaled_, the output-size picture each frame is drawn into. encode first makes scaled_
 * writable. It then fills scaled_ in one of two ways: scaler_ converts the whole picture into it,
 * or the picture goes into a smaller area with black around it. Then encode sends scaled_ once per
 * copy, with consecutive pts taken from nextPts_. spares_ recycles pictures the encoder has
 * released, so a held picture costs no new allocation on each frame. open must succeed before
 * encode or flush.
 */
#include "mcl/mcl_video_encoder.h"

#include "mcl/mcl.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace kvm::mcl {

bool VideoEncoder::open(const VideoSettings& s, Size size, bool globalHeader, Failure* failure) {
    // A named encoder takes precedence over the codec id; an empty name means the default encoder
    // for s.codec.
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
    // The time base is one output frame, so nextPts_ counts frames: at a rate of 30/1, pts 90
    // falls at three seconds.
    c->time_base = av_inv_q(s.frameRate);
    c->sample_aspect_ratio = AVRational{1, 1};
    // Sample aspect is the display aspect times height over width, reduced with terms up to 65536:
    // 16:9 at 720 x 576 gives 9216/6480, which reduces to 64/45. Without a display aspect, pixels
    // stay square.
    if (s.displayAspect.num > 0 && s.displayAspect.den > 0)
        av_reduce(&c->sample_aspect_ratio.num, &c->sample_aspect_ratio.den,
                  int64_t(s.displayAspect.num) * size.height, int64_t(s.displayAspect.den) * size.width, 1 << 16);
    // Kept for encode, which asks pictureArea where the picture sits inside the output.
    displayAspect_ = s.displayAspect;
    c->gop_size = s.gop;
    c->max_b_frames = s.bFrames;
    c->colorspace = s.colorSpace;
    c->color_primaries = s.colorPrimaries;
    c->color_trc = s.colorTransfer;
    AVDictionary* options = nullptr;
    // A bit rate takes precedence; without one, a non-negative crf selects quality-based rate
    // control with encoder options; otherwise a fixed quantiser is used.
    if (s.bitRate > 0) {
        c->bit_rate = s.bitRate;
        c->rc_max_rate = s.maxRate;
        c->rc_min_rate = s.minRate;
        c->rc_buffer_size = s.bufferSize;
    } else if (s.crf >= 0) {
        c->rc_max_rate = s.maxRate;
        c->rc_buffer_size = s.bufferSize;
        if (s.level > 0) c->level = s.level;
        // These reach the encoder's private options through the dictionary that avcodec_open2
        // consumes.
        av_dict_set_int(&options, "crf", s.crf, 0);
        if (s.preset) av_dict_set(&options, "preset", s.preset, 0);
        if (s.encoderParams) av_dict_set(&options, "x264-params", s.encoderParams, 0);
        if (s.profile) av_dict_set(&options, "profile", s.profile, 0);
    } else {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // global_quality is in lambda units, so the quantiser is scaled by FF_QP2LAMBDA.
        c->global_quality = FF_QP2LAMBDA * s.quality;
    }
    if (s.scanOffset) av_dict_set_int(&options, "scan_offset", 1, 0);
    // Codec headers then go into extradata for the container instead of into the stream.
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c->thread_count = 0;  // as many as the machine has
    const int ret = avcodec_open2(c, codec, &options);
    // avcodec_open2 leaves any unused options in the dictionary; it is freed whether or not the
    // open succeeded.
    av_dict_free(&options);
    if (ret < 0) {
        *failure = {kMclErrorEncoder, std::string("The video encoder ") + codec->name + " refused " +
                                          std::to_string(size.width) + " x " + std::to_string(size.height) + ": " +
                                          avErrorText(ret)};
        // After a refused open no context remains, so context() returns null.
        ctx_.reset();
        return false;
    }
    // Pictures recycled from an earlier open may have another size, so they are dropped.
    spares_.clear();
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

// Matches scaled_'s size and format; returns null when the frame or its buffer cannot be
// allocated.
FramePtr VideoEncoder::newPicture() const {
    FramePtr f = makeFrame();
    if (!f) return f;
    f->width = scaled_->width;
    f->height = scaled_->height;
    f->format = scaled_->format;
    if (av_frame_get_buffer(f.get(), 0) < 0) f.reset();
    return f;
}

bool VideoEncoder::takeWritablePicture(Failure* failure) {
    // Writable means no other reference holds the buffer, so the common case reuses the same
    // picture without allocating.
    if (av_frame_is_writable(scaled_.get())) return true;
    // The encoder still holds the last picture (B-frames wait for the one
    // after them). av_frame_make_writable would copy its pixels, which are
    // all written anew: a picture the encoder has let go of does instead.
    for (FramePtr& spare : spares_) {
        if (av_frame_is_writable(spare.get())) {
            // The held picture becomes a spare and the released one becomes scaled_.
            std::swap(spare, scaled_);
            return true;
        }
    }
    FramePtr fresh = newPicture();
    if (!fresh) {
        *failure = {kMclErrorEncoder, "Out of memory for a picture"};
        return false;
    }
    // At most kMaxSpares held pictures are kept; past that, this reference is simply dropped and
    // the encoder's reference keeps the buffer alive.
    if (spares_.size() < kMaxSpares) spares_.push_back(std::move(scaled_));
    scaled_ = std::move(fresh);
    return true;
}

bool VideoEncoder::encode(const AVFrame* picture, int64_t copies, const PacketSink& sink, Failure* failure) {
    // No copies means nothing is sent and nextPts_ stays where it is.
    if (copies <= 0) return true;
    if (!takeWritablePicture(failure)) return false;
    const Area area = pictureArea({picture->width, picture->height}, {scaled_->width, scaled_->height}, displayAspect_);
    // An area covering the whole output lets the scaler write straight into scaled_.
    if (area == Area{0, 0, scaled_->width, scaled_->height}) {
        if (!scaler_.convert(picture, scaled_.get(), failure)) return false;
    } else if (!convertIntoArea(picture, area, failure)) {
        return false;
    }
    // Each copy is a separate frame: with copies 3 and nextPts_ 10, pts 10, 11 and 12 are sent and
    // 13 is left for the next picture.
    for (int64_t i = 0; i < copies; ++i) {
        scaled_->pts = nextPts_++;
        if (!encodeAndDrain(ctx_.get(), scaled_.get(), packet_.get(), sink, "Video", failure)) return false;
    }
    return true;
}

bool VideoEncoder::convertIntoArea(const AVFrame* picture, const Area& area, Failure* failure) {
    AVFrame* out = scaled_.get();
    // av_image_fill_black takes ptrdiff_t line sizes, so the int ones are widened; black is at
    // video levels.
    const ptrdiff_t linesizes[4] = {out->linesize[0], out->linesize[1], out->linesize[2], 0};
    av_image_fill_black(out->data, linesizes, AVPixelFormat(out->format), AVCOL_RANGE_MPEG, out->width, out->height);
    // A view of the area inside the output picture; it owns no buffer.
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(out->format));
    FramePtr view = makeFrame();
    view->format = out->format;
    view->width = area.width;
    view->height = area.height;
    // Planes stop at the first null pointer. Planes 1 and 2 are the colour planes and use the
    // subsampled position: area 100, 60 in 4:2:0 starts at 50, 30. The byte step of component 0 is
    // used for every plane.
    for (int plane = 0; plane < 4 && out->data[plane]; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int x = chroma ? area.x >> d->log2_chroma_w : area.x;
        const int y = chroma ? area.y >> d->log2_chroma_h : area.y;
        view->data[plane] = out->data[plane] + ptrdiff_t(y) * out->linesize[plane] + x * d->comp[0].step;
        view->linesize[plane] = out->linesize[plane];
    }
    // The view owns no buffers, so the scaler writes into scaled_'s memory through it.
    return scaler_.convert(picture, view.get(), failure);
}

bool VideoEncoder::flush(const PacketSink& sink, Failure* failure) {
    // A null frame tells the encoder the stream has ended, so it gives up the frames it still
    // holds.
    return encodeAndDrain(ctx_.get(), nullptr, packet_.get(), sink, "Video", failure);
}

}  // namespace kvm::mcl

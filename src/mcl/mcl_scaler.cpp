#include "mcl/mcl_scaler.h"

#include "mcl/mcl.h"
#include "mcl/mcl_rgb_to_yuv420.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace kvm::mcl {

namespace {

// swscale wants the plain YUV formats plus a range flag; the J formats are
// the decoders' and encoders' way of saying "full range".
AVPixelFormat plainFormat(AVPixelFormat f, bool* full) {
    switch (f) {
    case AV_PIX_FMT_YUVJ420P: *full = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *full = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *full = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *full = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *full = true; return AV_PIX_FMT_YUV411P;
    default: break;
    }
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f);
    if (d && (d->flags & AV_PIX_FMT_FLAG_RGB)) *full = true;
    return f;
}

// The frames the renderer hands over: same-size RGB to video-range 4:2:0,
// which the layer's own converter does at a third of swscale's cost with
// swscale's bilinear result. Odd sizes, and pictures of fewer than eight
// rows (where swscale shortens its filter), stay with swscale, whose colour
// there follows another pattern.
bool ownConversion(const AVFrame* src, const AVFrame* dst, AVPixelFormat sf, AVPixelFormat df, bool dstFull) {
    return (sf == AV_PIX_FMT_BGRA || sf == AV_PIX_FMT_BGR0) && df == AV_PIX_FMT_YUV420P && !dstFull &&
           src->width == dst->width && src->height == dst->height && src->width % 2 == 0 && src->height % 2 == 0 &&
           src->height >= 8;
}

const char kUnpaddedRows = 0;

}  // namespace

void markUnpaddedRows(AVFrame* picture) { picture->opaque = const_cast<char*>(&kUnpaddedRows); }

bool Scaler::setUp(const Shape& s) {
    // The ranges must be known when the context is initialised: set later,
    // swscale keeps its plain-copy path for same-size YUV and never converts
    // full-range levels to video levels.
    ctx_.reset(sws_alloc_context());
    SwsContext* c = ctx_.get();
    if (!c) return false;
    const bool resize = s.srcW != s.dstW || s.srcH != s.dstH;
    av_opt_set_int(c, "srcw", s.srcW, 0);
    av_opt_set_int(c, "srch", s.srcH, 0);
    av_opt_set_int(c, "src_format", s.srcFormat, 0);
    av_opt_set_int(c, "src_range", s.srcFull, 0);
    av_opt_set_int(c, "dstw", s.dstW, 0);
    av_opt_set_int(c, "dsth", s.dstH, 0);
    av_opt_set_int(c, "dst_format", s.dstFormat, 0);
    av_opt_set_int(c, "dst_range", s.dstFull, 0);
    // Same-size RGB to 4:2:0 still halves the colour both ways: point
    // sampling would take every other pixel's colour and let thin coloured
    // lines (text rims) flicker in and out, where averaging keeps them.
    const AVPixFmtDescriptor* from = av_pix_fmt_desc_get(AVPixelFormat(s.srcFormat));
    const AVPixFmtDescriptor* to = av_pix_fmt_desc_get(AVPixelFormat(s.dstFormat));
    const bool halvesColour = from && to && (from->flags & AV_PIX_FMT_FLAG_RGB) && !(to->flags & AV_PIX_FMT_FLAG_RGB) &&
                              (to->log2_chroma_w > 0 || to->log2_chroma_h > 0);
    av_opt_set_int(c, "sws_flags", resize ? SWS_BICUBIC : halvesColour ? SWS_BILINEAR : SWS_POINT, 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) {
        ctx_.reset();
        return false;
    }
    shape_ = s;
    return true;
}

bool Scaler::convert(const AVFrame* src, AVFrame* dst, Failure* failure) {
    bool srcFull = src->color_range == AVCOL_RANGE_JPEG;
    bool dstFull = false;
    const AVPixelFormat sf = plainFormat(AVPixelFormat(src->format), &srcFull);
    const AVPixelFormat df = plainFormat(AVPixelFormat(dst->format), &dstFull);
    if (ownConversion(src, dst, sf, df, dstFull)) {
        rgb32ToYuv420p(src->data[0], src->linesize[0], src->width, src->height, dst->data[0], dst->linesize[0],
                       dst->data[1], dst->linesize[1], dst->data[2], dst->linesize[2]);
        return true;
    }
    const Shape shape{src->width, src->height, sf, srcFull, dst->width, dst->height, df, dstFull};
    if ((!ctx_ || !(shape == shape_)) && !setUp(shape)) {
        *failure = {kMclErrorFrameDecode, "Cannot convert a picture of " + std::to_string(src->width) + " x " +
                                              std::to_string(src->height) + " pixels"};
        return false;
    }
    FramePtr padded;
    if (src->opaque == &kUnpaddedRows) {
        padded = makeFrame();
        padded->width = src->width;
        padded->height = src->height;
        padded->format = src->format;
        if (av_frame_get_buffer(padded.get(), 0) < 0 || av_frame_copy(padded.get(), src) < 0) {
            *failure = {kMclErrorEncoder, "Out of memory for a picture"};
            return false;
        }
        src = padded.get();
    }
    sws_scale(ctx_.get(), src->data, src->linesize, 0, src->height, dst->data, dst->linesize);
    return true;
}

}  // namespace kvm::mcl

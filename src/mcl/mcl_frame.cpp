// Hands the picture of a video entry to the video callback's caller.

#include "mcl/mcl.h"
#include "mcl/mcl_error.h"
#include "mcl/mcl_scaler.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace kvm {

int MclFrameCopyPixels(const MclFrame* frame, unsigned char* pixels, int stride) {
    if (!frame || !frame->picture || !pixels || stride < frame->width * 4) {
        mcl::setLastError(kMclErrorArgument, "The frame, or a pixel buffer of 4 bytes per pixel, is missing");
        return kMclFalse;
    }
    const AVFrame* src = static_cast<const AVFrame*>(frame->picture);
    // swscale may write past the end of a row, so it gets a padded picture
    // of its own and the caller's buffer only the rows.
    mcl::FramePtr dst = mcl::makeFrame();
    dst->width = frame->width;
    dst->height = frame->height;
    dst->format = AV_PIX_FMT_RGB32;
    mcl::Failure failure;
    if (av_frame_get_buffer(dst.get(), 0) < 0) {
        mcl::setLastError(kMclErrorEncoder, "Out of memory for a picture");
        return kMclFalse;
    }
    mcl::Scaler scaler;
    if (!scaler.convert(src, dst.get(), &failure)) {
        mcl::setLastError(failure);
        return kMclFalse;
    }
    av_image_copy_plane(pixels, stride, dst->data[0], dst->linesize[0], frame->width * 4, frame->height);
    return kMclTrue;
}

}  // namespace kvm

#pragma once

#include "mcl/mcl_error.h"
#include "mcl/mcl_ffmpeg.h"

namespace kvm::mcl {

// Marks a picture whose rows end where its buffer ends (pixels shared with
// the caller): swscale, whose vector code may read a little past a row, then
// gets a padded copy of it.
void markUnpaddedRows(AVFrame* picture);

// Converts pictures between sizes and pixel formats, full-range (JPEG)
// pictures included, keeping one conversion context while the shapes stay.
class Scaler {
public:
    // dst must have its width, height, format and buffers set.
    bool convert(const AVFrame* src, AVFrame* dst, Failure* failure);

private:
    struct Shape {
        int srcW, srcH, srcFormat, srcFull, dstW, dstH, dstFormat, dstFull;
        bool operator==(const Shape& o) const {
            return srcW == o.srcW && srcH == o.srcH && srcFormat == o.srcFormat && srcFull == o.srcFull &&
                   dstW == o.dstW && dstH == o.dstH && dstFormat == o.dstFormat && dstFull == o.dstFull;
        }
    };
    bool setUp(const Shape& shape);

    SwsPtr ctx_;
    Shape shape_{};
};

}  // namespace kvm::mcl

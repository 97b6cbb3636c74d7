#pragma once

#include <cstdint>

namespace kvm::mcl {

// Converts a picture of 32-bit pixels in memory order B, G, R, x (FFmpeg's
// RGB32 on a little-endian machine, Qt's RGB32) to planar YUV 4:2:0 at
// video levels (BT.601, Y 16..235, U and V 16..240), same size, as
// swscale's bilinear conversion does it to within one level: each colour
// sample averages a pair of pixels across, and four rows down weighted
// 1, 3, 3, 1 around the sample's row, which lies between the two rows it
// covers. Rows past the picture's edges repeat the edge row; an odd last
// column takes its one pixel twice.
//
// Every instruction set gives the same result; a test runs each one.
enum class RgbToYuvCode { Plain, Sse2, Avx2 };
// The widest this processor runs; a wider one asked for is narrowed to it.
RgbToYuvCode bestRgbToYuvCode();
void rgb32ToYuv420p(const uint8_t* rgb, int rgbStride, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                    int uStride, uint8_t* v, int vStride, RgbToYuvCode code = bestRgbToYuvCode());

}  // namespace kvm::mcl

// The conversion every composed frame takes to the video encoders.

#include "mcl/mcl_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kvm::mcl {
namespace {

FramePtr picture(int width, int height, AVPixelFormat format, AVColorRange range) {
    FramePtr f = makeFrame();
    f->width = width;
    f->height = height;
    f->format = format;
    f->color_range = range;
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    return f;
}

// Smooth gradients, flat blocks and a one-pixel red line: what albums hold.
FramePtr albumLike(int width, int height) {
    FramePtr f = picture(width, height, AV_PIX_FMT_RGB32, AVCOL_RANGE_JPEG);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(f->data[0] + ptrdiff_t(y) * f->linesize[0]);
        for (int x = 0; x < width; ++x) {
            // As gentle as on a full-size frame, whatever the picture's size.
            uint32_t r = 255u * x / 1920, g = 255u * y / 1080, b = 128;
            if (x > width / 2 && y > height / 2) r = 250, g = 240, b = 30;  // a flat yellow block
            if (y == height / 3) r = 255, g = 0, b = 0;                     // a thin red rim
            row[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    return f;
}

// What swscale's bilinear conversion makes of the same picture.
FramePtr swscaleReference(const AVFrame* src, AVPixelFormat format, bool full) {
    FramePtr out = picture(src->width, src->height, format, full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG);
    SwsContext* c = sws_alloc_context();
    av_opt_set_int(c, "srcw", src->width, 0);
    av_opt_set_int(c, "srch", src->height, 0);
    av_opt_set_int(c, "src_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set_int(c, "src_range", 1, 0);
    av_opt_set_int(c, "dstw", src->width, 0);
    av_opt_set_int(c, "dsth", src->height, 0);
    av_opt_set_int(c, "dst_format", format, 0);
    av_opt_set_int(c, "dst_range", full, 0);
    av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0);
    EXPECT_GE(sws_init_context(c, nullptr, nullptr), 0);
    sws_scale(c, src->data, src->linesize, 0, src->height, out->data, out->linesize);
    sws_freeContext(c);
    return out;
}

int largestDifference(const AVFrame* a, const AVFrame* b, int plane, int width, int height) {
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            worst = std::max(worst, std::abs(a->data[plane][y * a->linesize[plane] + x] -
                                             b->data[plane][y * b->linesize[plane] + x]));
    return worst;
}

double meanDifference(const AVFrame* a, const AVFrame* b, int plane, int width, int height) {
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += std::abs(a->data[plane][y * a->linesize[plane] + x] - b->data[plane][y * b->linesize[plane] + x]);
    return sum / (double(width) * height);
}

}  // namespace

TEST(MclScaler, FramePixelsToVideoLevelsMatchSwscaleWithinRounding) {
    // Even and odd sizes: the last column and row of an odd picture have
    // colour samples of their own.
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{67, 35}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const FramePtr src = albumLike(w, h);
        FramePtr out = picture(w, h, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG);
        Scaler scaler;
        Failure failure;
        ASSERT_TRUE(scaler.convert(src.get(), out.get(), &failure)) << failure.text;
        if (w % 2 == 0) {
            const FramePtr reference = swscaleReference(src.get(), AV_PIX_FMT_YUV420P, false);
            EXPECT_LE(largestDifference(out.get(), reference.get(), 0, w, h), 2);
            EXPECT_LT(meanDifference(out.get(), reference.get(), 0, w, h), 0.6);
            // Block averages against a bilinear filter: equal on flat colour,
            // close along edges.
            for (int plane : {1, 2})
                EXPECT_LT(meanDifference(out.get(), reference.get(), plane, w / 2, h / 2), 1.0);
        }
        // Video levels, BT.601: the flat yellow block, its last column and
        // row included.
        const double expected[3] = {16 + (65.481 * 250 + 128.553 * 240 + 24.966 * 30) / 255.0,
                                    128 + (-37.797 * 250 - 74.203 * 240 + 112.0 * 30) / 255.0,
                                    128 + (112.0 * 250 - 93.786 * 240 - 18.214 * 30) / 255.0};
        for (int plane : {0, 1, 2}) {
            const int pw = plane ? (w + 1) / 2 : w, ph = plane ? (h + 1) / 2 : h;
            for (const auto& [x, y] : {std::pair{pw * 3 / 4, ph * 3 / 4}, std::pair{pw - 1, ph - 1}})
                EXPECT_NEAR(out->data[plane][y * out->linesize[plane] + x], expected[plane], 2.0)
                    << "plane " << plane << " at " << x << ", " << y;
        }
        // The thin red rim keeps its colour in the chroma row that holds it.
        EXPECT_GT(out->data[2][(h / 3) / 2 * out->linesize[2] + w / 8], 150);
    }
}

TEST(MclScaler, FullRangeOutputKeepsItsLevels) {
    // Image sequences (JPEG) take the full range: white stays 255.
    const FramePtr src = picture(64, 32, AV_PIX_FMT_RGB32, AVCOL_RANGE_JPEG);
    for (int y = 0; y < 32; ++y) std::fill_n(reinterpret_cast<uint32_t*>(src->data[0] + y * src->linesize[0]), 64, 0xffffffffu);
    FramePtr out = picture(64, 32, AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_JPEG);
    Scaler scaler;
    Failure failure;
    ASSERT_TRUE(scaler.convert(src.get(), out.get(), &failure)) << failure.text;
    EXPECT_EQ(out->data[0][5 * out->linesize[0] + 5], 255);
    FramePtr video = picture(64, 32, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG);
    ASSERT_TRUE(scaler.convert(src.get(), video.get(), &failure)) << failure.text;
    EXPECT_EQ(video->data[0][5 * video->linesize[0] + 5], 235);
}

}  // namespace kvm::mcl

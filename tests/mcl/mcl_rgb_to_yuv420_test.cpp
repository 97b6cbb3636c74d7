// The layer's own RGB to 4:2:0 conversion against swscale's bilinear one,
// which it replaces for same-size frames: photographs, hard coloured edges
// and gradients, several sizes, padded rows.

#include "mcl/mcl_ffmpeg.h"
#include "mcl/mcl_rgb_to_yuv420.h"
#include "mcl/mcl_scaler.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

using kvm::mcl::FramePtr;

FramePtr yuvFrame(int width, int height) {
    FramePtr f(av_frame_alloc());
    f->width = width;
    f->height = height;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f.get(), 0) < 0) return nullptr;
    return f;
}

// An RGB32 frame whose rows are padded with a fixed garbage byte, so that a
// converter reading past a row's end shows in its output.
FramePtr rgbFrame(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    FramePtr f(av_frame_alloc());
    f->width = image.width();
    f->height = image.height();
    f->format = AV_PIX_FMT_RGB32;
    f->color_range = AVCOL_RANGE_JPEG;
    if (av_frame_get_buffer(f.get(), 0) < 0) return nullptr;
    for (int y = 0; y < image.height(); ++y) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        std::memset(row, 0xab, size_t(f->linesize[0]));
        std::memcpy(row, image.constScanLine(y), size_t(image.width()) * 4);
    }
    return f;
}

// What the layer did before it had a converter of its own.
FramePtr swscaleBilinear(const AVFrame* rgb) {
    FramePtr out = yuvFrame(rgb->width, rgb->height);
    SwsContext* c = sws_alloc_context();
    av_opt_set_int(c, "srcw", rgb->width, 0);
    av_opt_set_int(c, "srch", rgb->height, 0);
    av_opt_set_int(c, "src_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set_int(c, "src_range", 1, 0);
    av_opt_set_int(c, "dstw", rgb->width, 0);
    av_opt_set_int(c, "dsth", rgb->height, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(c, "dst_range", 0, 0);
    av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0);
    const bool ready = sws_init_context(c, nullptr, nullptr) >= 0;
    if (ready) sws_scale(c, rgb->data, rgb->linesize, 0, rgb->height, out->data, out->linesize);
    sws_freeContext(c);
    return ready ? std::move(out) : nullptr;
}

struct Difference {
    int largest = 0;
    double mean = 0;
};

Difference compare(const AVFrame* a, const AVFrame* b, int plane) {
    const int w = plane ? (a->width + 1) / 2 : a->width;
    const int h = plane ? (a->height + 1) / 2 : a->height;
    Difference d;
    long long sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int delta = a->data[plane][y * a->linesize[plane] + x] - b->data[plane][y * b->linesize[plane] + x];
            d.largest = std::max(d.largest, std::abs(delta));
            sum += delta;
        }
    d.mean = double(sum) / (double(w) * h);
    return d;
}

QImage photo(const char* name, int width, int height) {
    const QString path = QStringLiteral("/usr/share/backgrounds/mate/nature/") + QLatin1String(name);
    const QImage image(path);
    if (image.isNull()) return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One-pixel lines and checks of saturated colours: where averaging the
// colour both ways matters most.
QImage edges(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(0, 0, 255),   qRgb(255, 255, 255),
                            qRgb(0, 0, 0),   qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int stripe = y < height / 3 ? x : y < 2 * height / 3 ? y : x + y;
            image.setPixel(x, y, colours[(stripe * 5 + (x / 7)) % 8]);
        }
    return image;
}

// Every level of each channel, across and down.
QImage gradients(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), (x * 7 + y * 3) & 255));
    return image;
}

struct Case {
    const char* name;
    std::function<QImage()> picture;
};

TEST(RgbToYuv420, MatchesSwscaleBilinearWithinOneLevel) {
    const Case cases[] = {
        {"photo 1920x1080", [] { return photo("Aqua.jpg", 1920, 1080); }},
        {"photo 720x576", [] { return photo("Storm.jpg", 720, 576); }},
        {"photo 352x288", [] { return photo("LadyBird.jpg", 352, 288); }},
        // widths that leave pixels past the last group of eight
        {"photo 1282x722", [] { return photo("Dune.jpg", 1282, 722); }},
        {"photo 38x8", [] { return photo("Garden.jpg", 38, 8); }},
        {"edges 1920x1080", [] { return edges(1920, 1080); }},
        {"edges 46x30", [] { return edges(46, 30); }},
        {"edges 2x8", [] { return edges(2, 8); }},
        {"gradients 512x256", [] { return gradients(512, 256); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = c.picture();
        ASSERT_FALSE(picture.isNull()) << "the photographs of the mate-backgrounds package are missing";
        const FramePtr rgb = rgbFrame(picture);
        const FramePtr expected = swscaleBilinear(rgb.get());
        ASSERT_TRUE(rgb && expected);
        // Each instruction set this processor runs, the plain code included.
        FramePtr plain;
        for (int code = 0; code <= int(kvm::mcl::bestRgbToYuvCode()); ++code) {
            SCOPED_TRACE("instruction set " + std::to_string(code));
            FramePtr own = yuvFrame(rgb->width, rgb->height);
            ASSERT_TRUE(own);
            kvm::mcl::rgb32ToYuv420p(rgb->data[0], rgb->linesize[0], rgb->width, rgb->height, own->data[0],
                                     own->linesize[0], own->data[1], own->linesize[1], own->data[2], own->linesize[2],
                                     kvm::mcl::RgbToYuvCode(code));
            for (int plane = 0; plane < 3; ++plane) {
                const Difference d = compare(own.get(), expected.get(), plane);
                EXPECT_LE(d.largest, 1) << "plane " << plane;
                // The photographs must not drift in colour; the synthetic
                // pictures are too few and too regular for a mean to say much.
                if (c.name[0] == 'p' && picture.width() > 100) {
                    EXPECT_LT(std::abs(d.mean), 0.05) << "plane " << plane;
                }
                if (plain) {
                    EXPECT_EQ(compare(own.get(), plain.get(), plane).largest, 0) << "plane " << plane;
                }
            }
            if (!plain) plain = std::move(own);
        }
    }
}

// The layer's scaler, which takes the own converter for even sizes of eight
// rows or more: odd sizes and flatter pictures, where swscale's colour
// follows another pattern, stay with it.
TEST(RgbToYuv420, ScalerKeepsSwscalesResultForEverySize) {
    const QSize sizes[] = {{720, 576}, {721, 576}, {720, 577}, {33, 17}, {38, 6}, {2, 2}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const QImage picture = photo("RainDrops.jpg", size.width(), size.height());
        ASSERT_FALSE(picture.isNull()) << "the photographs of the mate-backgrounds package are missing";
        const FramePtr rgb = rgbFrame(picture);
        const FramePtr expected = swscaleBilinear(rgb.get());
        const FramePtr out = yuvFrame(size.width(), size.height());
        ASSERT_TRUE(rgb && expected && out);
        kvm::mcl::Scaler scaler;
        kvm::mcl::Failure failure;
        ASSERT_TRUE(scaler.convert(rgb.get(), out.get(), &failure));
        for (int plane = 0; plane < 3; ++plane) {
            EXPECT_LE(compare(out.get(), expected.get(), plane).largest, 1) << "plane " << plane;
        }
    }
}

}  // namespace

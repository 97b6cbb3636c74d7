#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>

#include "photos/crop_geometry.h"
#include "photos/slot_picture.h"

namespace kvm::photos {

namespace {

// Coloured blocks over a gradient: a picture drawn at the wrong size or
// place differs from the reference almost everywhere.
QImage pattern(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int block = (x * 8 / size.width()) + 8 * (y * 6 / size.height());
            line[x] = qRgb((block * 53) % 256, x * 255 / size.width(), y * 255 / size.height());
        }
    }
    return img;
}

// The slot picture as the photo scaled whole and then cut would give it.
QImage reference(const QImage& upright, const CropPlan& plan) {
    QImage canvas(plan.canvas, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.drawImage(0, 0, upright.scaled(plan.drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return canvas;
}

double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(la[x]) - qRed(lb[x])) + std::abs(qGreen(la[x]) - qGreen(lb[x])) +
                   std::abs(qBlue(la[x]) - qBlue(lb[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

}  // namespace

// The photo as decoded (at a DCT scale of the photo) goes into the slot as
// scaling the whole photo and cutting it did, within rounding.
TEST(SlotPictureTest, DrawsWhatScalingTheWholePhotoAndCuttingGave) {
    const struct {
        const char* what;
        QSize photo, decoded, slot;
    } cases[] = {
        {"whole frame, half-size decode", {4000, 3000}, {2000, 1500}, {0, 0}},
        {"portrait zoomed into a whole frame", {3000, 4000}, {1500, 2000}, {0, 0}},
        {"sized slot, cut at the foot", {4000, 3000}, {1000, 750}, {640, 360}},
        {"small photo enlarged", {300, 200}, {300, 200}, {900, 600}},
        {"strong reduction", {1600, 1200}, {1600, 1200}, {200, 150}},
        {"exact size", {800, 450}, {800, 450}, {800, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CropPlan plan = cropPlan(c.photo, c.slot, CropSettings{});
        const QImage decoded = pattern(c.decoded);
        const QImage drawn = drawSlotPicture(decoded, plan);
        ASSERT_EQ(drawn.size(), plan.canvas);
        EXPECT_LT(meanDifference(drawn, reference(decoded, plan)), 2.0);
    }
}

// A photo just under the narrowness limit covering a wide slot would be
// hundreds of megabytes scaled whole; only the part the slot shows is drawn.
TEST(SlotPictureTest, ANarrowPhotoCoveringAWideSlotShowsItsTop) {
    const QSize photo(100, 1990);
    const CropPlan plan = cropPlan(photo, QSize(1920, 1080), CropSettings{});
    ASSERT_GT(qint64(plan.drawn.width()) * plan.drawn.height(), 30'000'000);
    const QImage decoded = pattern(photo);
    const QImage drawn = drawSlotPicture(decoded, plan);
    ASSERT_EQ(drawn.size(), QSize(1920, 1080));
    // The slot shows the top 1080 / 38208 of the photo: its first blocks' colours.
    const QRgb topLeft = decoded.pixel(5, 5), topRight = decoded.pixel(95, 5);
    EXPECT_NEAR(qRed(drawn.pixel(40, 500)), qRed(topLeft), 3);
    EXPECT_NEAR(qRed(drawn.pixel(1880, 500)), qRed(topRight), 3);
    EXPECT_NEAR(qBlue(drawn.pixel(960, 1079)), qBlue(decoded.pixel(50, 56)), 3);
}

}  // namespace kvm::photos

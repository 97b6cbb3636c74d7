/*
 * Checks the integer geometry of crop frames: the largest frame of a slot's shape inside a photo,
 * a scaled frame around a centre clamped into the photo, moves that stop at the edges, and the fit
 * test. It also covers mapping between photo pixels and a view box, and the frame's text form.
 * Each case feeds plain sizes in and expects a rectangle or a flag out.
 */
#include <gtest/gtest.h>

#include "photos/crop_frame.h"
#include "test_support.h"

namespace kvm::photos {

// Sizes truncate: 4000 * 600 / 900 = 2666.7 gives 2666, and 10 * 4 / 3 = 13.3 gives 13. A zero
// side in the photo or the shape gives an empty size.
TEST(CropFrame, LargestFrameKeepsTheSlotProportionsInsideThePhoto) {
    struct Case {
        QSize photo, aspect, expect;
    };
    const Case cases[] = {
        {{4000, 3000}, {1920, 1080}, {4000, 2250}},  // flatter slot: full width
        {{3000, 4000}, {600, 900}, {2666, 4000}},    // slimmer slot: full height
        {{1920, 1080}, {1920, 1080}, {1920, 1080}},  // same shape: the whole photo
        {{100, 80}, {400, 300}, {100, 75}},          // photo smaller than the slot
        {{5000, 10}, {4, 3}, {13, 10}},
        {{800, 600}, {0, 1080}, {}},                 // no slot shape, no frame
        {{0, 600}, {4, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.photo.width() << "x" << c.photo.height());
        EXPECT_EQ(largestFrame(c.photo, c.aspect), c.expect);
    }
}

TEST(CropFrame, FrameAroundScalesAndStaysInsideThePhoto) {
    struct Case {
        QSize photo, aspect;
        double scale;
        QPointF centre;
        QRect expect;
    };
    // The scale shrinks the largest frame, then x = centre - width / 2 rounds halves away from
    // zero. So 1500 - 1125 / 2 = 937.5 gives 938, 1500 - 1333 / 2 = 833.5 gives 834, and 40 - 75 /
    // 2 = 2.5 gives 3. A scale of 0.01 clamps to a tenth, 400 x 225.
    const Case cases[] = {
        {{4000, 3000}, {1920, 1080}, 0.5, {2000, 1500}, {1000, 938, 2000, 1125}},
        {{4000, 3000}, {1920, 1080}, 0.5, {0, 0}, {0, 0, 2000, 1125}},              // pushed in at the top left
        {{4000, 3000}, {1920, 1080}, 0.5, {4000, 3000}, {2000, 1875, 2000, 1125}},  // and at the bottom right
        {{4000, 3000}, {1920, 1080}, 2.0, {2000, 1500}, {0, 375, 4000, 2250}},      // never above the largest
        {{4000, 3000}, {1920, 1080}, 0.01, {2000, 1500}, {1800, 1388, 400, 225}},   // nor below a tenth
        {{3000, 4000}, {600, 900}, 0.5, {1500, 2000}, {834, 1000, 1333, 2000}},     // the taller side leads
        {{100, 80}, {400, 300}, 1.0, {50, 40}, {0, 3, 100, 75}},  // halves round away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.centre.x() << "," << c.centre.y());
        const QRect f = frameAround(c.photo, c.aspect, c.scale, c.centre);
        EXPECT_EQ(f, c.expect);
        EXPECT_TRUE(frameFits(f, c.photo, c.aspect));
    }
    // Every scale and place gives a frame the crop accepts.
    for (const QSize photo : {QSize(4000, 3000), QSize(3000, 4000), QSize(641, 479), QSize(37, 1200)})
        for (const QSize aspect : {QSize(1920, 1080), QSize(600, 900), QSize(1080, 1080), QSize(1077, 1080)})
            for (double s = 0.05; s <= 1.05; s += 0.0731)
                for (const QPointF centre : {QPointF(-50, -50), QPointF(200.5, 333.3), QPointF(1e6, 1e6)}) {
                    // The loops sweep odd sizes, scales from 0.05 to about 1.05, and centres far
                    // outside the photo. Each frame must fit, and frameScale must return the
                    // clamped scale within 0.02 despite integer rounding.
                    const QRect f = frameAround(photo, aspect, s, centre);
                    ASSERT_TRUE(frameFits(f, photo, aspect))
                        << photo.width() << "x" << photo.height() << " " << aspect.width() << "x" << aspect.height()
                        << " " << s << " -> " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
                    EXPECT_NEAR(frameScale(f, photo, aspect), std::clamp(s, kMinFrameScale, 1.0), 0.02);
                }
}

TEST(CropFrame, MovedFrameStopsAtTheEdges) {
    const QSize photo(1000, 500);
    const QRect f(100, 100, 200, 100);
    // The position clamps to 0 and to photo minus frame, that is 1000 - 200 = 800 and 500 - 100 =
    // 400; the size never changes.
    EXPECT_EQ(movedFrame(f, {50, -30}, photo), QRect(150, 70, 200, 100));
    EXPECT_EQ(movedFrame(f, {-500, -500}, photo), QRect(0, 0, 200, 100));
    EXPECT_EQ(movedFrame(f, {10000, 10000}, photo), QRect(800, 400, 200, 100));
    // The automatic frame is the largest one, placed at the top left.
    EXPECT_EQ(automaticFrame({4000, 3000}, {1920, 1080}), QRect(0, 0, 4000, 2250));
}

TEST(CropFrame, FrameFitsOnlyInsideAndInProportion) {
    struct Case {
        QRect frame;
        bool fits;
    };
    const QSize photo(1920, 1200), aspect(1920, 1080);
    // At 16 : 9 a frame 1000 wide needs 562.5 high: 562 and 563 pass but 565 does not. A frame at
    // y 121 ends at 1201, past the bottom edge.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, true},   {{0, 120, 1920, 1080}, true},  {{0, 121, 1920, 1080}, false},
        {{1, 0, 1920, 1080}, false},  {{-1, 0, 1000, 563}, false},   {{0, 0, 1000, 563}, true},
        {{0, 0, 1000, 562}, true},    {{0, 0, 1000, 565}, false},    {{0, 0, 1000, 0}, false},
        {{500, 500, 16, 9}, true},    {{500, 500, 16, 11}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(frameText(c.frame).toStdString());
        EXPECT_EQ(frameFits(c.frame, photo, aspect), c.fits);
    }
}

TEST(CropFrame, ViewAndPhotoPixelsMapBothWays) {
    // 4000 x 3000 in a 660 x 400 box: height decides, 2/15 view pixels per photo pixel.
    const PhotoView v = fitPhoto({4000, 3000}, {660, 400});
    EXPECT_NEAR(v.scale, 400.0 / 3000, 1e-9);
    EXPECT_NEAR(v.picture.x(), (660 - 4000 * 400.0 / 3000) / 2, 1e-9);
    EXPECT_EQ(v.picture.y(), 0);
    const QRectF shown = toView(v, QRect(0, 0, 4000, 2250));
    EXPECT_NEAR(shown.width(), 533.333, 1e-3);
    EXPECT_NEAR(shown.height(), 300, 1e-9);
    // Each view pixel is 7.5 photo pixels, so 66.67 and 100.01 become 500.0 and 750.1, which round
    // to 500 and 750. One pixel outside gives -7.5, which comes out as -8.
    EXPECT_EQ(toPhoto(v, v.picture.topLeft() + QPointF(66.67, 100.01)), QPoint(500, 750));
    EXPECT_EQ(toPhoto(v, v.picture.topLeft() - QPointF(1, 1)), QPoint(-8, -8));  // outside: not clamped
    EXPECT_EQ(toPhotoDelta(v, QPointF(13.3334, -26.6667)), QPoint(100, -200));
    for (const QPoint p : {QPoint(0, 0), QPoint(1234, 2345), QPoint(3999, 2999)}) {
        // The centre of each single photo pixel maps back to that same pixel.
        const QPointF at = toView(v, QRect(p, QSize(1, 1))).center();
        EXPECT_EQ(toPhoto(v, at), p);
    }
    // A small photo is enlarged to the box, centred.
    const PhotoView small = fitPhoto({100, 100}, {660, 400});
    // A scale of 4 makes the photo 400 x 400, centred at (660 - 400) / 2 = 130.
    EXPECT_EQ(small.picture, QRectF(130, 0, 400, 400));
}

TEST(CropFrame, FrameTextReadsOnlyFourPlainNumbers) {
    EXPECT_EQ(frameText(QRect(10, 20, 300, 200)), QStringLiteral("10,20,300,200"));
    EXPECT_EQ(parseFrameText(QStringLiteral("10,20,300,200")), QRect(10, 20, 300, 200));
    EXPECT_EQ(parseFrameText(QStringLiteral("0,0,1,1")), QRect(0, 0, 1, 1));
    // Zero sizes, signs, spaces, empty fields, letters, wrong counts and the long 1234567890 all
    // parse to nothing.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,3,0", "1,2,0,3", "-1,2,3,4", "a,b,c,d", " 1,2,3,4",
                            "1,2,3,4 ", "1,,3,4", "1,2,3,1234567890", "+1,2,3,4"})
        EXPECT_FALSE(parseFrameText(QString::fromUtf8(bad)).has_value()) << bad;
}

}  // namespace kvm::photos

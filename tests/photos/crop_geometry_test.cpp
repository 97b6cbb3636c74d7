/*
 * Tabulates how a photo is sized for a slot picture, both the drawn size and the canvas cut from
 * it, for sized slots and for 0 x 0 whole-frame slots under both CropSettings flags. It also
 * checks how a tile places a thumbnail and its frame.
 */
#include <gtest/gtest.h>

#include "photos/crop_geometry.h"

namespace kvm::photos {

TEST(CropGeometry, SlotsAndWholeFrameSettings) {
    struct Case {
        QSize photo, slot;
        bool landscapeFull, portraitZoomed;
        QSize drawn, canvas;
        bool upscale;
    };
    // A sized slot is covered using the larger ratio: 1920 / 4000 = 0.48 gives 1920 x 1440, and
    // 100 x 80 needs 4, so upscale is set. For 0 x 0, a true first flag puts landscape and square
    // photos on 1920 x 1080, and a true second flag draws portraits 1080 wide on 1080 x 1080.
    // Otherwise the canvas is the drawn size.
    const Case cases[] = {
        {{4000, 3000}, {1920, 1080}, true, true, {1920, 1440}, {1920, 1080}, false},
        {{100, 80}, {400, 300}, true, true, {400, 320}, {400, 300}, true},
        {{3000, 4000}, {600, 900}, true, true, {675, 900}, {600, 900}, false},
        {{600, 900}, {600, 900}, true, true, {600, 900}, {600, 900}, false},
        // whole-frame slots
        {{3000, 4000}, {0, 0}, true, true, {1080, 1440}, {1080, 1080}, false},
        {{3000, 4000}, {0, 0}, true, false, {810, 1080}, {810, 1080}, false},
        {{2000, 2000}, {0, 0}, true, true, {1920, 1920}, {1920, 1080}, false},
        {{2000, 2000}, {0, 0}, false, true, {1080, 1080}, {1080, 1080}, false},
        {{4000, 3000}, {0, 0}, false, true, {1440, 1080}, {1440, 1080}, false},
        {{4000, 1000}, {0, 0}, true, true, {1920, 480}, {1920, 1080}, false},
        {{4000, 1000}, {0, 0}, false, true, {1920, 480}, {1920, 480}, false},
        {{1000, 8000}, {0, 0}, true, false, {135, 1080}, {135, 1080}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.photo.width() << "x" << c.photo.height() << " in " << c.slot.width() << "x"
                                        << c.slot.height() << " full=" << c.landscapeFull << " zoom=" << c.portraitZoomed);
        const CropPlan plan = cropPlan(c.photo, c.slot, CropSettings{c.landscapeFull, c.portraitZoomed});
        EXPECT_EQ(plan.drawn, c.drawn);
        EXPECT_EQ(plan.canvas, c.canvas);
        EXPECT_EQ(plan.upscale, c.upscale);
    }
}

TEST(TileGeometry, ThumbnailAndFramePlacement) {
    struct Case {
        QSize photo, thumb;
        QRect picture, frame;
    };
    // The long side becomes 150 and the other truncates, so 3000 * 150 / 4000 = 112.5 gives 112;
    // smaller photos keep their size. The picture is centred in a 180 square, so (180 - 112) / 2 =
    // 34.
    const Case cases[] = {
        {{4000, 3000}, {150, 112}, {15, 34, 150, 112}, {5, 26, 170, 128}},
        {{3000, 4000}, {112, 150}, {34, 15, 112, 150}, {26, 4, 128, 172}},
        {{150, 90}, {150, 90}, {15, 45, 150, 90}, {5, 37, 170, 106}},
        {{100, 100}, {100, 100}, {40, 40, 100, 100}, {29, 29, 122, 122}},
        {{151, 151}, {150, 150}, {15, 15, 150, 150}, {4, 4, 172, 172}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.photo.width() << "x" << c.photo.height());
        EXPECT_EQ(thumbnailSize(c.photo), c.thumb);
        const TilePlacement t = tilePlacement(c.thumb);
        EXPECT_EQ(t.picture, c.picture);
        EXPECT_EQ(t.frame, c.frame);
    }
}

// Truncation must never leave a side of 0 pixels: such a picture cannot be written.
TEST(CropGeometry, DerivedPicturesKeepAtLeastOnePixel) {
    // 100 * 150 / 16000 is under 1, yet the side still comes out as 1.
    EXPECT_EQ(thumbnailSize({16000, 100}), QSize(150, 1));
    EXPECT_EQ(thumbnailSize({100, 16000}), QSize(1, 150));
    for (const QSize slot : {QSize(0, 0), QSize(1, 1), QSize(5000, 1)}) {
        for (const QSize photo : {QSize(16000, 100), QSize(100, 16000)}) {
            SCOPED_TRACE(testing::Message() << slot.width() << "x" << slot.height() << " " << photo.width());
            const CropPlan plan = cropPlan(photo, slot, CropSettings{false, false});
            EXPECT_FALSE(plan.drawn.isEmpty());
            EXPECT_FALSE(plan.canvas.isEmpty());
        }
    }
}

}  // namespace kvm::photos

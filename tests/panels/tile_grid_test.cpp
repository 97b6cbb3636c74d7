#include <gtest/gtest.h>

#include "panels/preview_picture.h"
#include "panels/tile_grid.h"

namespace kvm::panels {
namespace {

TEST(TileGrid, ColumnsRowsAndContentHeight) {
    struct Case {
        int count, areaWidth, areaHeight, tile;
        int columns, lastLeft, lastTop, contentHeight;
    };
    const Case cases[] = {
        // 395 - 14 = 381 wide: one column of 200-pixel photo tiles.
        {3, 395, 500, 180, 1, 10, 410, 600},
        // 614 - 14 = 600: three columns, seven photos in three rows.
        {7, 614, 500, 180, 3, 10, 410, 600},
        // Music and lyric tiles stand 170 apart.
        {5, 614, 500, 150, 3, 180, 180, 500},
        // Fits: the content keeps the area's height.
        {2, 614, 500, 180, 3, 210, 10, 500},
        // A window narrower than a tile still shows one column.
        {2, 100, 300, 180, 1, 10, 210, 400},
    };
    for (const Case& c : cases) {
        const TileGrid g = arrangeTiles(c.count, QSize(c.areaWidth, c.areaHeight), QSize(c.tile, c.tile));
        SCOPED_TRACE(c.count * 10000 + c.areaWidth);
        EXPECT_EQ(g.columns, c.columns);
        ASSERT_EQ(static_cast<int>(g.topLefts.size()), c.count);
        EXPECT_EQ(g.topLefts.back(), QPoint(c.lastLeft, c.lastTop));
        EXPECT_EQ(g.content, QSize(c.areaWidth - 14, c.contentHeight));
        EXPECT_EQ(g.scrollbarVisible, c.contentHeight > c.areaHeight);
        EXPECT_EQ(g.overflow, c.contentHeight - c.areaHeight);
    }
}

TEST(TileGrid, ThumbHeightHasAMinimumOfSeventeen) {
    struct Case {
        int area, content, thumb;
    };
    const Case cases[] = {{500, 600, 400}, {500, 983, 17}, {500, 984, 17}, {500, 982, 18}, {500, 5000, 17}};
    for (const Case& c : cases) EXPECT_EQ(thumbHeight(c.area, c.content), c.thumb) << c.content;
}

TEST(TileGrid, ScrollbarDragStopsAtTheEndsAndMapsToTheContent) {
    const QSize area(614, 500);
    const TileGrid g = arrangeTiles(30, area, QSize(180, 180));  // 10 rows: 2000 high
    ASSERT_EQ(g.thumbHeight, 17);
    ASSERT_EQ(g.travel, 500 - 28 - 17);
    ASSERT_EQ(g.overflow, 1500);
    // Dragged far above the top: top cap at 0, content at its top.
    ScrollbarPieces p = placeScrollbar(area, g.thumbHeight, -300);
    EXPECT_EQ(p.topCap.top(), 0);
    EXPECT_EQ(p.thumb.top(), 14);
    EXPECT_EQ(contentTopFor(area, p, g.travel, g.overflow), 0);
    // Far below: bottom cap ends at the area's bottom, content shows its end.
    p = placeScrollbar(area, g.thumbHeight, 5000);
    EXPECT_EQ(p.bottomCap.bottom() + 1, 500);
    EXPECT_EQ(contentTopFor(area, p, g.travel, g.overflow), -1500);
    // Half way.
    p = placeScrollbar(area, g.thumbHeight, 14 + g.travel / 2);
    const int middle = contentTopFor(area, p, g.travel, g.overflow);
    EXPECT_NEAR(middle, -750, 5);
    // The pieces follow a wheel-scrolled content back to the same place.
    for (int top : {0, -1, -100, -750, -1499, -1500}) {
        const ScrollbarPieces q = scrollbarForContent(area, g, top);
        EXPECT_NEAR(contentTopFor(area, q, g.travel, g.overflow), top, g.overflow / g.travel + 1) << top;
        EXPECT_GE(q.topCap.top(), 0);
        EXPECT_LE(q.bottomCap.bottom() + 1, 500);
    }
    EXPECT_EQ(scrolledContentTop(0, -50, g.overflow), 0);
    EXPECT_EQ(scrolledContentTop(-1450, 100, g.overflow), -1500);
}

TEST(TileGrid, NoTravelScrollsNothing) {
    // A thumb as tall as the free space leaves no travel: nothing moves and
    // nothing divides by zero.
    const QSize area(614, 40);
    const ScrollbarPieces p = placeScrollbar(area, 17, 14);
    for (int travel : {0, -5}) EXPECT_EQ(contentTopFor(area, p, travel, 300), 0);
    const TileGrid g = arrangeTiles(4, area, QSize(180, 180));
    EXPECT_LE(g.travel, 0);
    EXPECT_EQ(scrollbarForContent(area, g, -100).topCap.top(), 0);
}

TEST(TileGrid, ACapClickScrollsOneRowToARowsEdge) {
    const struct {
        int top, direction, overflow, expected;
    } cases[] = {
        {0, 1, 450, -200},    {-200, 1, 450, -400}, {-400, 1, 450, -450}, {-450, 1, 450, -450},
        {-450, -1, 450, -400}, {-400, -1, 450, -200}, {-200, -1, 450, 0},  {0, -1, 450, 0},
        {-250, 1, 450, -400},  {-250, -1, 450, -200}, {0, 1, 0, 0},        {-30, 1, 120, -120},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowStepContentTop(c.top, c.direction, 200, c.overflow), c.expected)
            << c.top << " " << c.direction << " " << c.overflow;
}

TEST(TileGrid, PlaceholderGridFollowsTheArea) {
    const std::vector<QPoint> grid = placeholderGrid(QSize(620, 380));
    ASSERT_EQ(grid.size(), 6u);  // 3 columns, 2 rows
    EXPECT_EQ(grid[0], QPoint(25, 25));
    EXPECT_EQ(grid[5], QPoint(25 + 410, 205));
    EXPECT_TRUE(placeholderGrid(QSize(200, 600)).empty());
}

TEST(PreviewPicture, FitsByOrientation) {
    struct Case {
        QSize picture, box;
        bool landscape;
        QSize fitted;
    };
    const Case cases[] = {
        {{4000, 3000}, {170, 120}, true, {160, 120}},   // too tall by width: fitted to the height
        {{4000, 2000}, {170, 120}, true, {170, 85}},
        {{3000, 4000}, {170, 120}, false, {90, 120}},
        {{3000, 1000}, {170, 120}, false, {170, 56}},   // "portrait" wider than the box
        {{150, 150}, {170, 120}, true, {120, 120}},
        {{0, 100}, {170, 120}, true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(fitPreview(c.picture, c.box, c.landscape), c.fitted) << c.picture.width();
}

}  // namespace
}  // namespace kvm::panels

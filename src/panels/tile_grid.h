#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace kvm::panels {

// Geometry of a media area's tile grid and of its three-piece scrollbar, as
// pure functions of numbers so every rule can be checked with a table.

inline constexpr int kScrollbarWidth = 14;  // the thumb image's width
inline constexpr int kScrollCapHeight = 14;
inline constexpr int kMinimumThumb = 17;
inline constexpr int kTileGap = 20;
inline constexpr int kTileMargin = 10;

struct TileGrid {
    int columns = 0;
    QSize content;                 // the content panel holding the tiles
    std::vector<QPoint> topLefts;  // tile i's place on the content panel
    bool scrollbarVisible = false;
    int thumbHeight = 0;
    int travel = 0;    // how far the thumb can move ("Edit_Height_chazhi")
    int overflow = 0;  // content height - area height ("Edit_Panel_xianshikuang_daxiao")
};

// Tiles in rows left to right, `tile` + 20 apart, 10 from the edges; the
// content panel is the area less the scrollbar's width, and at least as
// high as the area.
TileGrid arrangeTiles(int count, QSize area, QSize tile);

// 2 x area height - content height, but at least 17.
int thumbHeight(int areaHeight, int contentHeight);

struct ScrollbarPieces {
    QRect topCap, thumb, bottomCap;
};

// The three pieces at the area's right edge with the thumb's top at
// `thumbTop`, kept inside the area: the top cap never above 0, the bottom
// cap never below the area's bottom.
ScrollbarPieces placeScrollbar(QSize area, int thumbHeight, int thumbTop);

// The pieces' place when the content's top is at `contentTop` (0 … -overflow).
ScrollbarPieces scrollbarForContent(QSize area, const TileGrid& grid, int contentTop);

// Content top for the pieces' place: (g x d div t) - d with g the free
// space below the bottom cap, t the travel and d the overflow. Nothing
// scrolls when the travel is zero or less.
int contentTopFor(QSize area, const ScrollbarPieces& pieces, int travel, int overflow);

// Content top after scrolling by `delta` pixels (positive: towards the
// end), kept within 0 … -overflow.
int scrolledContentTop(int contentTop, int delta, int overflow);

// Content top after one click on a scrollbar cap: one row of tiles
// (`pitch` = tile height + gap) towards the end (`direction` 1) or the start
// (-1), landing on a row's edge, within 0 … -overflow.
int rowStepContentTop(int contentTop, int direction, int pitch, int overflow);

// The placeholder pictures shown while there are no photos: columns =
// width div 205, rows = height div 185, picture (r, k) at (25 + 205k, 25 + 180r).
std::vector<QPoint> placeholderGrid(QSize area);
inline constexpr int kPlaceholderSize = 180;

}  // namespace kvm::panels

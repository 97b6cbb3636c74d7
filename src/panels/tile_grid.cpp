/*
 * Layout arithmetic for a media area, without widgets. It places the tiles, sizes the content and
 * the scrollbar thumb, and places the three scrollbar pieces. It converts between the bottom cap's
 * position and the content's top offset, which runs from -overflow to 0. contentTopFor and
 * scrollbarForContent are inverses, used for thumb drags and for wheel and row steps.
 */
#include "panels/tile_grid.h"

#include <algorithm>

namespace kvm::panels {

TileGrid arrangeTiles(int count, QSize area, QSize tile) {
    TileGrid g;
    // The scrollbar's column on the right is kept free of tiles.
    const int width = std::max(0, area.width() - kScrollbarWidth);
    const int pitchX = tile.width() + kTileGap;
    const int pitchY = tile.height() + kTileGap;
    // A window narrower than one tile still shows one column.
    g.columns = std::max(1, width / pitchX);
    int height = area.height();
    for (int i = 0; i < count; ++i) {
        // Row by row: with 3 columns, tile 5 is in column 2 of row 1.
        const QPoint p(kTileMargin + (i % g.columns) * pitchX, kTileMargin + (i / g.columns) * pitchY);
        g.topLefts.push_back(p);
    }
    // The content is at least as tall as the area, else it reaches the last tile's bottom plus the
    // margin.
    if (count > 0) height = std::max(height, g.topLefts.back().y() + tile.height() + kTileMargin);
    g.content = QSize(width, height);
    g.scrollbarVisible = height > area.height();
    g.thumbHeight = thumbHeight(area.height(), height);
    g.travel = area.height() - (2 * kScrollCapHeight + g.thumbHeight);
    g.overflow = height - area.height();
    return g;
}

int thumbHeight(int areaHeight, int contentHeight) {
    // The thumb shrinks a pixel per pixel of overflow: area 500, content 700 gives 300, never
    // below kMinimumThumb.
    return std::max(kMinimumThumb, 2 * areaHeight - contentHeight);
}

ScrollbarPieces placeScrollbar(QSize area, int thumb, int thumbTop) {
    const int left = area.width() - kScrollbarWidth;
    int top = thumbTop - kScrollCapHeight;
    // The bottom end wins over the top one only when the bar is taller than
    // the area; then the top cap stays at 0.
    if (top + 2 * kScrollCapHeight + thumb >= area.height()) top = area.height() - 2 * kScrollCapHeight - thumb;
    if (top <= 0) top = 0;
    ScrollbarPieces p;
    p.topCap = QRect(left, top, kScrollbarWidth, kScrollCapHeight);
    p.thumb = QRect(left, top + kScrollCapHeight, kScrollbarWidth, thumb);
    p.bottomCap = QRect(left, top + kScrollCapHeight + thumb, kScrollbarWidth, kScrollCapHeight);
    return p;
}

int contentTopFor(QSize area, const ScrollbarPieces& pieces, int travel, int overflow) {
    if (travel <= 0 || overflow <= 0) return 0;
    // Room beneath the bottom cap: the full travel means the thumb is at the top. With overflow
    // 200 and travel 100, below 100 gives 0, below 50 gives -100 and below 0 gives -200.
    const int below = area.height() - (pieces.bottomCap.top() + pieces.bottomCap.height());
    const int g = std::clamp(below, 0, travel);
    return static_cast<int>(static_cast<long long>(g) * overflow / travel) - overflow;
}

ScrollbarPieces scrollbarForContent(QSize area, const TileGrid& grid, int contentTop) {
    int capTop = 0;
    if (grid.travel > 0 && grid.overflow > 0) {
        const int scrolled = std::clamp(-contentTop, 0, grid.overflow);
        // Inverse of contentTopFor, rounded up so that the two agree.
        const long long free = static_cast<long long>(grid.overflow - scrolled) * grid.travel;
        // With overflow 200, travel 100 and contentTop -100: free is 10000, below is 10199 / 200 =
        // 50, so the cap top is 50, which contentTopFor maps back to -100.
        const int below = static_cast<int>((free + grid.overflow - 1) / grid.overflow);
        capTop = grid.travel - below;
    }
    // placeScrollbar takes the thumb's top, one cap below the top cap.
    return placeScrollbar(area, grid.thumbHeight, capTop + kScrollCapHeight);
}

int scrolledContentTop(int contentTop, int delta, int overflow) {
    // A positive delta moves the content up, towards the end.
    return std::clamp(contentTop - delta, -std::max(0, overflow), 0);
}

int rowStepContentTop(int contentTop, int direction, int pitch, int overflow) {
    if (pitch <= 0 || overflow <= 0 || direction == 0) return std::clamp(contentTop, -std::max(0, overflow), 0);
    const int scrolled = std::clamp(-contentTop, 0, overflow);
    // Rows wholly scrolled past; a partly scrolled row counts as the next edge.
    int row = direction > 0 ? scrolled / pitch + 1 : (scrolled + pitch - 1) / pitch - 1;
    row = std::max(0, row);
    return -std::min(row * pitch, overflow);
}

std::vector<QPoint> placeholderGrid(QSize area) {
    std::vector<QPoint> out;
    const int columns = area.width() / 205;
    const int rows = area.height() / 185;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k) out.emplace_back(25 + 205 * k, 25 + 180 * r);
    return out;
}

}  // namespace kvm::panels

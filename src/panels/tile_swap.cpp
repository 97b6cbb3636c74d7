/*
 * Scans resting top-left corners in index order for the tile a released tile swaps with; the
 * lowest match wins.
 */
#include "panels/tile_swap.h"

#include <cstdlib>

namespace kvm::panels {

int swapPartner(const std::vector<QPoint>& tileTopLefts, int dragged, QPoint draggedTopLeft) {
    for (int j = 0; j < static_cast<int>(tileTopLefts.size()); ++j) {
        if (j == dragged) continue;
        const QPoint& t = tileTopLefts[static_cast<size_t>(j)];
        // Strict on both axes: 49 px off swaps, 50 does not.
        if (std::abs(draggedTopLeft.x() - t.x()) < kSwapReach && std::abs(draggedTopLeft.y() - t.y()) < kSwapReach)
            return j;
    }
    return -1;
}

}  // namespace kvm::panels

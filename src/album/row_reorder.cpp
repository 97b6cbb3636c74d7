#include "album/row_reorder.h"

#include <QStringList>
#include <algorithm>

#include "core/board.h"

namespace kvm::panels {

int rowUnderCursor(int y, int referenceTop, int rowHeight) {
    const int h = std::max(1, rowHeight);
    const int offset = y - referenceTop - kListHeaderBand;
    // Floored, so that a position in the header band is above row 0 rather than on it.
    return offset >= 0 ? offset / h : -((-offset + h - 1) / h);
}

bool isPermutation(const std::vector<int>& order, int count) {
    if (count < 0 || static_cast<int>(order.size()) != count) return false;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int i : order) {
        if (i < 0 || i >= count || seen[static_cast<size_t>(i)]) return false;
        seen[static_cast<size_t>(i)] = true;
    }
    return true;
}

std::vector<int> dropOrder(int rowCount, const std::vector<int>& selected, int pressRow, int dropRow) {
    if (rowCount <= 0 || dropRow < 0 || dropRow == pressRow) return {};
    std::vector<bool> picked(static_cast<size_t>(rowCount), false);
    int pickedCount = 0;
    for (int r : selected)
        if (r >= 0 && r < rowCount && !picked[static_cast<size_t>(r)]) {
            picked[static_cast<size_t>(r)] = true;
            ++pickedCount;
        }
    if (pickedCount == 0 || pickedCount == rowCount) return {};

    std::vector<int> block;
    std::vector<int> rest;
    int blockAboveDrop = 0;
    for (int r = 0; r < rowCount; ++r) {
        if (picked[static_cast<size_t>(r)]) {
            block.push_back(r);
            if (r < dropRow) ++blockAboveDrop;
        } else {
            rest.push_back(r);
        }
    }
    // Below the end, the block follows every remaining row; on row b it goes
    // in front of b, whose place among the remaining rows is b less the
    // picked rows that stood above it.
    const int at = dropRow >= rowCount ? static_cast<int>(rest.size()) : std::max(0, dropRow - blockAboveDrop);
    std::vector<int> order(rest.begin(), rest.begin() + at);
    order.insert(order.end(), block.begin(), block.end());
    order.insert(order.end(), rest.begin() + at, rest.end());

    for (int i = 0; i < rowCount; ++i)
        if (order[static_cast<size_t>(i)] != i) return order;
    return {};
}

void applyOrder(Table& table, const std::vector<int>& order) {
    if (order.empty() || !isPermutation(order, table.count())) return;
    std::vector<QStringList> rows;
    rows.reserve(order.size());
    for (int i : order) rows.push_back(table.row(i));
    // One change notice for the whole move instead of one per row.
    auto notify = std::move(table.onChanged);
    table.onChanged = nullptr;
    table.clear();
    for (const QStringList& row : rows) table.addRow(row);
    table.onChanged = std::move(notify);
    if (table.onChanged) table.onChanged();
}

}  // namespace kvm::panels

#pragma once

#include <vector>

namespace kvm {
class Table;
}

namespace kvm::panels {

// Height of a report list's header band; rows start below it.
constexpr int kListHeaderBand = 22;
constexpr int kListRowHeight = 17;

// Row under the cursor in a report list: (y - referenceTop - 22) div rowHeight.
// Positions above the first row give negative numbers (floored, so the header
// band never reads as row 0); a row height below 1 counts as 1.
int rowUnderCursor(int y, int referenceTop, int rowHeight = kListRowHeight);

// The new order of a list after dropping the selected rows (ascending,
// distinct, valid) that were picked up at pressRow onto dropRow. dropRow >=
// rowCount means "below the last row". Returns the old index of the row at
// each new position, or an empty vector when nothing changes (every row
// selected, nothing selected, dropRow == pressRow, a negative dropRow, or the
// order comes out unchanged).
//
// Dropped below the end, the selected rows go to the end in their old order.
// Dropped on row b, they land in their old order directly before row b: the
// insertion position among the remaining rows is b minus the selected rows
// above b, never below 0.
std::vector<int> dropOrder(int rowCount, const std::vector<int>& selected, int pressRow, int dropRow);

// Reorders a table's rows (all cells travel) by such an order: row i of the
// result is old row order[i]. An order that is not a permutation of the
// table's rows (an empty one included) leaves the table as it is.
void applyOrder(Table& table, const std::vector<int>& order);

// Whether `order` names every index 0 .. count-1 exactly once.
bool isPermutation(const std::vector<int>& order, int count);

}  // namespace kvm::panels

#include <QPoint>
#include <gtest/gtest.h>

#include "core/board.h"
#include "album/row_reorder.h"
#include "panels/tile_swap.h"

namespace kvm::panels {

namespace {

// The list A B C ... after a drop, or the list unchanged when dropOrder says nothing moves.
std::string dropped(const std::string& rows, const std::vector<int>& selected, int press, int drop) {
    const std::vector<int> order = dropOrder(static_cast<int>(rows.size()), selected, press, drop);
    if (order.empty()) return "=";
    std::string out;
    for (int i : order) out += rows.at(static_cast<size_t>(i));
    return out;
}

}  // namespace

TEST(RowDropTest, DropRulesAsOneTable) {
    struct Case {
        const char* what;
        std::string rows;
        std::vector<int> selected;
        int press;
        int drop;
        std::string expected;  // "=" when nothing changes
    };
    const Case cases[] = {
        {"one row down onto D", "ABCDE", {1}, 1, 3, "ACBDE"},
        {"one row up onto B", "ABCDE", {4}, 4, 1, "AEBCD"},
        {"onto the first row", "ABCDE", {3}, 3, 0, "DABCE"},
        {"every row selected", "ABCDE", {0, 1, 2, 3, 4}, 2, 0, "="},
        {"nothing selected", "ABCDE", {}, 1, 3, "="},
        {"dropped on the press row", "ABCDE", {1, 2}, 2, 2, "="},
        {"below the end keeps the old order", "ABCDE", {0, 2}, 0, 5, "BDEAC"},
        {"far below the end", "ABCDE", {1, 3}, 1, 99, "ACEBD"},
        {"last rows below the end change nothing", "ABCDE", {3, 4}, 3, 5, "="},
        {"above the first row changes nothing", "ABCDE", {2}, 2, -1, "="},
        // Three rows dragged down by one: the bare "b - n" would put the
        // block in front of A; it stays where it is instead.
        {"block dragged down by fewer rows than selected", "ABCDEF", {1, 2, 3}, 1, 3, "="},
        {"block dragged down onto its own second row", "ABCDEF", {0, 1, 2}, 0, 1, "="},
        {"block dragged down past itself", "ABCDEF", {1, 2, 3}, 1, 5, "AEBCDF"},
        {"block dragged up", "ABCDEF", {3, 4}, 3, 1, "ADEBCF"},
        // Rows above and below the drop row: only those above count, so the
        // block lands directly before C.
        {"selected rows on both sides of the drop row", "ABCDEF", {1, 4}, 1, 2, "ABECDF"},
        {"both sides, pressed below", "ABCDEF", {0, 4}, 4, 3, "BCAEDF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropped(c.rows, c.selected, c.press, c.drop), c.expected) << c.what;
}

TEST(RowDropTest, RowUnderCursorCountsFromBelowTheHeaderBand) {
    EXPECT_EQ(rowUnderCursor(100 + 22, 100), 0);
    EXPECT_EQ(rowUnderCursor(100 + 22 + 16, 100), 0);
    EXPECT_EQ(rowUnderCursor(100 + 22 + 17, 100), 1);
    EXPECT_EQ(rowUnderCursor(100 + 22 + 40, 100, 20), 2);
    // In the header band the cursor is above the first row, not on it.
    EXPECT_EQ(rowUnderCursor(100 + 10, 100), -1);
}

TEST(RowDropTest, ApplyOrderMovesWholeRowsWithOneChangeNotice) {
    Table t;
    t.addRow({"1", "a", "x"});
    t.addRow({"2", "b"});
    t.addRow({"3", "c", "z", "w"});
    int notices = 0;
    t.onChanged = [&] { ++notices; };
    applyOrder(t, {2, 0, 1});
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.row(0), QStringList({"3", "c", "z", "w"}));
    EXPECT_EQ(t.row(1), QStringList({"1", "a", "x"}));
    EXPECT_EQ(t.row(2), QStringList({"2", "b"}));
    EXPECT_EQ(notices, 1);

    applyOrder(t, {0, 0, 1});  // not a permutation
    applyOrder(t, {1, 0});     // wrong length
    EXPECT_EQ(t.cell(0, 1), "c");
    EXPECT_EQ(t.cell(1, 1), "a");
    EXPECT_EQ(notices, 1);
}

TEST(TileSwapTest, PartnerOnlyStrictlyWithinFiftyPixelsOnBothAxes) {
    // Three tiles 190 pixels apart in one row; tile 0 is dragged towards tile 2.
    const std::vector<QPoint> tiles = {{10, 10}, {200, 10}, {390, 10}};
    struct Case {
        QPoint released;
        int partner;
    };
    const Case cases[] = {
        {{390 + 49, 10 + 49}, 2}, {{390 - 49, 10 - 49}, 2}, {{390, 10}, 2},   {{390 + 50, 10}, -1},
        {{390 - 50, 10}, -1},     {{390, 10 + 50}, -1},     {{390, 10 - 50}, -1}, {{10, 10}, -1},
        {{200 + 10, 10 - 20}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(swapPartner(tiles, 0, c.released), c.partner) << c.released.x() << "," << c.released.y();
}

}  // namespace kvm::panels

/*
 * Checks the two hint placement functions with fixed cursor positions. textHintPosition puts the
 * window 20 px left of and 10 px below the cursor, then pulls it back onto the given screen.
 * itemHintPosition applies the same offset with no limits.
 */
#include "ui/hint_placement.h"

#include <gtest/gtest.h>

namespace kvm {
namespace {

struct PlacementCase {
    const char* what;
    QPoint cursor;
    QPoint expected;
};

// A 200 x 30 text hint on a 1366 x 768 screen.
TEST(HintPlacementTest, TextHintStaysOnTheScreen) {
    const QSize window(200, 30);
    const QRect screen(0, 0, 1366, 768);
    // A negative x or y becomes 8 from that edge, while exactly 0 stays 0. Past the right edge x
    // is the screen's right minus width minus 5, as in 1366 - 200 - 5 = 1161. Past the bottom y is
    // the cursor's y minus height minus 2, as in 750 - 30 - 2 = 718.
    const PlacementCase cases[] = {
        {"middle: 20 left of, 10 below the cursor", {500, 300}, {480, 310}},
        {"left edge: 8 from the edge", {5, 300}, {8, 310}},
        {"left edge, exactly 0", {20, 300}, {0, 310}},
        {"top-left corner above the screen", {0, -20}, {8, 8}},
        {"negative position on both axes", {-50, -50}, {8, 8}},
        {"right edge: ends 5 before it", {1300, 300}, {1161, 310}},
        {"right edge touched, not passed", {1186, 300}, {1166, 310}},
        {"bottom edge: flips above the cursor", {500, 750}, {480, 718}},
        {"bottom edge touched, not passed", {500, 728}, {480, 738}},
        {"bottom-right corner", {1360, 760}, {1161, 728}},
        {"cursor past the bottom-right of the screen", {1500, 900}, {1161, 868}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(textHintPosition(c.cursor, window, screen), c.expected) << c.what;
}

TEST(HintPlacementTest, TextHintLimitsFollowAScreenThatDoesNotStartAtZero) {
    const QRect second(1366, 100, 1920, 1080);
    // At cursor (1370, 95) the offset gives x 1350, which is left of the screen's 1366, so x
    // becomes 1366 + 8; y 105 is below the top of 100 and stays.
    EXPECT_EQ(textHintPosition({1370, 95}, QSize(200, 30), second), QPoint(1374, 105));
    EXPECT_EQ(textHintPosition({3280, 1170}, QSize(200, 30), second), QPoint(3081, 1138));
}

TEST(HintPlacementTest, ItemHintsFollowTheCursorWithoutLimits) {
    EXPECT_EQ(itemHintPosition({500, 300}), QPoint(480, 310));
    EXPECT_EQ(itemHintPosition({-50, -50}), QPoint(-70, -40));
    EXPECT_EQ(itemHintPosition({1360, 760}), QPoint(1340, 770));
}

}  // namespace
}  // namespace kvm

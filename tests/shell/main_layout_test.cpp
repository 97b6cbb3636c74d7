/*
 * Checks the pure geometry functions behind the main window and the framed dialogs. windowRectFor
 * picks the window rectangle for a layout mode and screen size. layoutMainWindow turns a
 * MainLayoutInput into the rectangles of every region, and layoutDialogFrame does the same for a
 * dialog's frame. Some tests pin exact rectangles worked out for one size, and others check
 * relations, such as strips without gaps, across many sizes. The rest probe the heights at which
 * the preview and the other information panel appear or shrink.
 */
#include "shell/main_layout.h"
#include "ui/dialog_frame.h"

#include <gtest/gtest.h>

#include <ostream>

// PrintTo is declared in Qt's namespace, where QRect lives, so googletest finds it by
// argument-dependent lookup when it prints a failed comparison.
QT_BEGIN_NAMESPACE
// Readable failures: "(x, y, w h)" instead of raw bytes.
static void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
QT_END_NAMESPACE

namespace kvm {
namespace {

// "Right" and "bottom" edges are the first pixel outside the rectangle.
int rightOf(const QRect& r) { return r.x() + r.width(); }
int bottomOf(const QRect& r) { return r.y() + r.height(); }

// Sets only the size, the command count and the other-panel flag; every other input keeps its
// default, and the exact rectangles below depend on those defaults.
MainLayout layoutFor(int width, int height, int commands = 15, bool hideOther = false) {
    MainLayoutInput in;
    in.width = width;
    in.height = height;
    in.commandCount = commands;
    in.hideOtherPanel = hideOther;
    return layoutMainWindow(in);
}

TEST(MainLayoutTest, ModeKeywords) {
    EXPECT_EQ(layoutModeKeyword(LayoutMode::Start), "kaishibuju");
    EXPECT_EQ(layoutModeKeyword(LayoutMode::FullScreen), "quanpingbuju");
    EXPECT_EQ(layoutModeKeyword(LayoutMode::Restore), "heshibuju");
}

TEST(WindowLayoutTest, WindowRectPerModeAndScreen) {
    struct Case {
        LayoutMode mode;
        QSize screen;
        QRect expected;
    };
    // On 1920 x 1080 the window is 1280 x 720, centred at (1920 - 1280) / 2 = 320 and (1080 - 720)
    // / 2 = 180. Restore leaves 50 px on every side, so it is 1366 - 100 = 1266 wide. FullScreen
    // covers the whole screen.
    const Case cases[] = {
        {LayoutMode::Start, {1366, 768}, {161, 71, 1043, 626}},
        {LayoutMode::Start, {1024, 768}, {11, 103, 1002, 561}},
        {LayoutMode::Start, {1920, 1080}, {320, 180, 1280, 720}},
        {LayoutMode::Start, {2560, 1440}, {640, 360, 1280, 720}},
        {LayoutMode::Start, {1280, 1024}, {153, 220, 974, 583}},
        {LayoutMode::Start, {1600, 900}, {185, 78, 1230, 743}},
        // Only the exact 1024 x 768 and 1920 x 1080 screens are special.
        {LayoutMode::Start, {1024, 600}, {127, 72, 770, 455}},
        {LayoutMode::Start, {1920, 1079}, {217, 88, 1486, 903}},
        {LayoutMode::Start, {1600, 1080}, {185, 168, 1230, 743}},
        // Larger in either direction falls back to 1280 x 720.
        {LayoutMode::Start, {1920, 1200}, {320, 240, 1280, 720}},
        {LayoutMode::Start, {2048, 1080}, {384, 180, 1280, 720}},
        {LayoutMode::FullScreen, {1366, 768}, {0, 0, 1366, 768}},
        {LayoutMode::FullScreen, {2560, 1440}, {0, 0, 2560, 1440}},
        {LayoutMode::Restore, {1366, 768}, {50, 50, 1266, 668}},
        {LayoutMode::Restore, {1024, 768}, {50, 50, 924, 668}},
        {LayoutMode::Restore, {2560, 1440}, {50, 50, 2460, 1340}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << layoutModeKeyword(c.mode).toStdString() << " on " << c.screen.width()
                                        << "x" << c.screen.height());
        EXPECT_EQ(windowRectFor(c.mode, c.screen), c.expected);
    }
}

// Every rectangle of the start layout on a 1366 x 768 screen, worked out by hand.
TEST(MainLayoutTest, StartLayoutOn1366x768) {
    // 1043 x 626 is the Start window on a 1366 x 768 screen, as in the table above.
    const MainLayout l = layoutFor(1043, 626);

    EXPECT_EQ(l.titleLeft, QRect(0, 0, 330, 60));
    EXPECT_EQ(l.titleMiddle, QRect(330, 0, 556, 60));
    // The title strip is built from the right. Close is 44 wide at 1043 - 44 = 999, the next three
    // buttons are 34, 34 and 45 wide to its left, and the middle fills 330 to 886.
    EXPECT_EQ(l.startButton, QRect(886, 0, 45, 60));
    EXPECT_EQ(l.restoreButton, QRect(931, 0, 34, 60));
    EXPECT_EQ(l.fullScreenButton, QRect(965, 0, 34, 60));
    EXPECT_EQ(l.closeButton, QRect(999, 0, 44, 60));

    // Hot cells are 32 wide, and the last ends at 1043 - 13 = 1030, with each earlier cell the
    // next 32 px to the left. They do not line up with the drawn buttons.
    EXPECT_EQ(l.closeHot, QRect(998, 0, 32, 60));
    EXPECT_EQ(l.fullScreenHot, QRect(966, 0, 32, 60));
    EXPECT_EQ(l.restoreHot, QRect(934, 0, 32, 60));
    EXPECT_EQ(l.startHot, QRect(902, 0, 32, 60));

    ASSERT_EQ(l.commands.size(), 15u);
    // Commands are 25 high with 1 px gaps from y 64, so the 15th starts at 64 + 14 * 26 = 428 and
    // the column ends at 453.
    EXPECT_EQ(l.commands.front(), QRect(3, 64, 170, 25));
    EXPECT_EQ(l.commands.back(), QRect(3, 428, 170, 25));

    // "MP4" below "AVI" takes 26 pixels from the thumbnail preview.
    EXPECT_TRUE(l.previewVisible);
    // The preview starts 9 px below the column, at 462, and ends one pixel above the bottom strip
    // at 586. The picture starts 23 px down and is 123 - 23 = 100 high.
    EXPECT_EQ(l.preview, QRect(3, 462, 170, 123));
    EXPECT_EQ(l.previewImage, QRect(0, 23, 170, 100));

    // The media area runs from 2 px right of the commands (3 + 170 + 2 = 175) to 2 px left of the
    // information column (856 - 2 = 854), and down to H - 40 = 586.
    EXPECT_EQ(l.mediaArea, QRect(175, 60, 679, 526));

    // The information column is 185 wide and ends 2 px short of 1043, so x = 1043 - 2 - 185 = 856.
    EXPECT_EQ(l.infoPhoto, QRect(856, 60, 185, 100));
    EXPECT_EQ(l.infoMusic, QRect(856, 162, 185, 140));
    EXPECT_EQ(l.infoLyric, QRect(856, 304, 185, 140));
    EXPECT_EQ(l.infoOther, QRect(856, 446, 185, 139));
    EXPECT_TRUE(l.infoOtherVisible);

    EXPECT_EQ(l.bottomLeft, QRect(0, 586, 710, 40));
    EXPECT_EQ(l.bottomMiddle, QRect(710, 586, 116, 40));
    EXPECT_EQ(l.bottomEnd, QRect(826, 586, 30, 40));
    // The last bottom part spans from the information column's x to the right edge: 1043 - 856 =
    // 187.
    EXPECT_EQ(l.bottomUnderColumn, QRect(856, 586, 187, 40));

    // Buttons are 679 / 8 = 84 wide at y 626 - 33 = 593, and each starts 89 px after the previous
    // one. Labels are 48 wide at y 599, with gaps of 6, 7 and 7 px between them.
    const QRect buttons[4] = {{175, 593, 84, 27}, {264, 593, 84, 27}, {353, 593, 84, 27}, {442, 593, 84, 27}};
    const QRect labels[4] = {{197, 599, 48, 12}, {251, 599, 48, 12}, {306, 599, 48, 12}, {361, 599, 48, 12}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.bottomButtons[i], buttons[i]);
        EXPECT_EQ(l.areaLabels[i], labels[i]);
    }
}

// Relations that must hold for every window size the three modes produce.
TEST(MainLayoutTest, RegionsStayJoinedAcrossWindowSizes) {
    // The Start and Restore window sizes from windowRectFor, plus two large full screens.
    const QSize sizes[] = {{1043, 626}, {1002, 561}, {974, 583}, {1230, 743},
                           {1280, 720}, {1266, 668}, {1920, 1080}, {2560, 1440}};
    for (const QSize& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width() << "x" << s.height());
        const int w = s.width(), h = s.height();
        const MainLayout l = layoutFor(w, h);

        // Title strip: no gap and no overlap from 0 to W, all as high as the left end.
        EXPECT_EQ(l.titleLeft.topLeft(), QPoint(0, 0));
        EXPECT_EQ(rightOf(l.titleLeft), l.titleMiddle.x());
        EXPECT_EQ(rightOf(l.titleMiddle), l.startButton.x());
        EXPECT_EQ(rightOf(l.startButton), l.restoreButton.x());
        EXPECT_EQ(rightOf(l.restoreButton), l.fullScreenButton.x());
        EXPECT_EQ(rightOf(l.fullScreenButton), l.closeButton.x());
        EXPECT_EQ(rightOf(l.closeButton), w);
        for (const QRect& r : {l.titleMiddle, l.startButton, l.restoreButton, l.fullScreenButton, l.closeButton})
            EXPECT_EQ(r.height(), l.titleLeft.height());

        // Hot spots: a contiguous row of 32-pixel cells ending 13 px from the right edge.
        EXPECT_EQ(rightOf(l.closeHot), w - 13);
        EXPECT_EQ(rightOf(l.fullScreenHot), l.closeHot.x());
        EXPECT_EQ(rightOf(l.restoreHot), l.fullScreenHot.x());
        EXPECT_EQ(rightOf(l.startHot), l.restoreHot.x());
        EXPECT_EQ(l.startHot.height(), l.closeButton.height());

        // Bottom strip: continuous from 0 to W at H - 40, the last part under the column.
        EXPECT_EQ(l.bottomLeft.x(), 0);
        EXPECT_EQ(rightOf(l.bottomLeft), l.bottomMiddle.x());
        EXPECT_EQ(rightOf(l.bottomMiddle), l.bottomEnd.x());
        EXPECT_EQ(rightOf(l.bottomEnd), l.bottomUnderColumn.x());
        EXPECT_EQ(rightOf(l.bottomUnderColumn), w);
        EXPECT_EQ(l.bottomUnderColumn.x(), l.infoPhoto.x());
        for (const QRect& r : {l.bottomLeft, l.bottomMiddle, l.bottomEnd, l.bottomUnderColumn}) {
            EXPECT_EQ(r.y(), h - 40);
            EXPECT_EQ(bottomOf(r), h);
        }

        // Command column: 1-pixel gaps.
        for (size_t i = 1; i < l.commands.size(); ++i) EXPECT_EQ(l.commands[i].y(), bottomOf(l.commands[i - 1]) + 1);

        // Media area between the columns, ending where the bottom strip starts.
        EXPECT_EQ(l.mediaArea.x(), rightOf(l.commands.front()) + 2);
        EXPECT_EQ(rightOf(l.mediaArea) + 2, l.infoPhoto.x());
        EXPECT_EQ(bottomOf(l.mediaArea), h - 40);

        // Information column: 2-pixel gaps, 2 pixels short of the window's right edge.
        EXPECT_EQ(l.infoPhoto.y(), l.mediaArea.y());
        EXPECT_EQ(l.infoMusic.y(), bottomOf(l.infoPhoto) + 2);
        EXPECT_EQ(l.infoLyric.y(), bottomOf(l.infoMusic) + 2);
        EXPECT_EQ(l.infoOther.y(), bottomOf(l.infoLyric) + 2);
        for (const QRect& r : {l.infoPhoto, l.infoMusic, l.infoLyric, l.infoOther}) EXPECT_EQ(rightOf(r), w - 2);

        // Bottom buttons: equal eighths of the media width, 5 pixels apart.
        EXPECT_EQ(l.bottomButtons[0].x(), l.mediaArea.x());
        for (int i = 0; i < 4; ++i) {
            // Integer division gives 679 / 8 = 84, so the four buttons never need to fill the
            // width.
            EXPECT_EQ(l.bottomButtons[i].width(), l.mediaArea.width() / 8);
            EXPECT_EQ(l.bottomButtons[i].y(), h - 33);
            if (i > 0) {
                EXPECT_EQ(l.bottomButtons[i].x(), rightOf(l.bottomButtons[i - 1]) + 5);
            }
        }
    }
}

TEST(MainLayoutTest, PreviewPanelNeedsRoomBelowTheCommands) {
    struct Case {
        int height;
        int commands;
        bool visible;
        QRect preview;
        int imageHeight;
    };
    // With 14 commands the column ends at 427, with 15 at 453; with 5 at 193. The strip starts at H - 40.
    const Case cases[] = {
        {500, 14, false, {}, 0},
        {517, 14, false, {}, 0},
        {518, 14, true, {3, 436, 170, 41}, 18},
        {596, 14, true, {3, 436, 170, 119}, 96},
        {597, 14, true, {3, 436, 170, 120}, 97},
        {642, 14, true, {3, 436, 170, 165}, 120},
        {900, 14, true, {3, 436, 170, 423}, 120},
        {543, 15, false, {}, 0},
        {544, 15, true, {3, 462, 170, 41}, 18},
        {283, 5, false, {}, 0},
        {284, 5, true, {3, 202, 170, 41}, 18},
    };
    // The panel starts 9 px below the column and ends 1 px above the strip at H - 40, and it shows
    // only when it is at least 41 high. With 14 commands, H = 518 gives 518 - 40 - 1 - 436 = 41
    // and shows, while 517 gives 40 and hides. The picture is the panel height less 23, capped at
    // 120: 165 - 23 = 142 becomes 120.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "H=" << c.height << " commands=" << c.commands);
        const MainLayout l = layoutFor(1043, c.height, c.commands);
        ASSERT_EQ(static_cast<int>(l.commands.size()), c.commands);
        EXPECT_EQ(l.previewVisible, c.visible);
        if (!c.visible) continue;
        EXPECT_EQ(l.preview, c.preview);
        // The picture rectangle is relative to the panel: 23 px down, with the panel's full 170 px
        // width.
        EXPECT_EQ(l.previewImage, QRect(0, 23, 170, c.imageHeight));
        // All of the picture is inside the panel.
        EXPECT_LE(l.previewImage.y() + l.previewImage.height(), l.preview.height());
    }
}

TEST(MainLayoutTest, OtherPanelFitsAboveTheMediaBottom) {
    struct Case {
        int height;
        bool hide;
        int otherHeight;
        bool visible;
    };
    // The panel starts at 446; the media area ends at H - 40.
    const Case cases[] = {
        {1080, false, 150, true},  // plenty of room: capped at 150
        {637, false, 149, true},   // ends 1 px above: stretched to media bottom - 2
        {636, false, 150, true},   // ends exactly on the media bottom: left alone
        {635, false, 148, true},   // passes: shortened to end 1 px above
        {626, false, 139, true},
        {488, false, 1, true},
        {487, false, 0, false},    // nothing left to show
        {561, false, 74, true},
        {561, true, 74, false},    // 1024 x 768 start layout
        {1080, true, 150, false},  // hidden stays hidden even with room
        {700, true, 150, false},
    };
    // At H = 626 the media bottom is 586 and the panel, 446 + 139, ends at 585. At H = 487 the
    // height drops to 0 and the panel hides. hideOtherPanel hides it at any height, yet the
    // rectangle is still computed.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "H=" << c.height << " hide=" << c.hide);
        const MainLayout l = layoutFor(1043, c.height, 14, c.hide);
        EXPECT_EQ(l.infoOther, QRect(856, 446, 185, c.otherHeight));
        EXPECT_EQ(l.infoOtherVisible, c.visible);
    }
}

TEST(MainLayoutTest, AreaLabelsFollowTheirWidths) {
    MainLayoutInput in;
    in.width = 1280;
    in.height = 720;
    const int widths[4] = {40, 60, 30, 50};
    for (int i = 0; i < 4; ++i) in.areaLabelWidths[i] = widths[i];
    const MainLayout l = layoutMainWindow(in);
    // Labels start at 197, and each later one follows the previous label's width plus a gap of 6,
    // 7 and 7 px: 197 + 40 + 6 = 243, 243 + 60 + 7 = 310 and 310 + 30 + 7 = 347. Their y is 720 -
    // 27 = 693.
    const int lefts[4] = {197, 243, 310, 347};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.areaLabels[i], QRect(lefts[i], 693, widths[i], 12));
    }
}

TEST(MainLayoutTest, TitleSegmentWidthsComeFromTheInput) {
    MainLayoutInput in;
    in.width = 1000;
    in.height = 700;
    in.titleLeftWidth = 300;
    in.titleHeight = 50;
    in.closeWidth = 40;
    in.fullScreenWidth = 30;
    in.restoreWidth = 20;
    in.startWidth = 10;
    const MainLayout l = layoutMainWindow(in);
    EXPECT_EQ(l.titleLeft, QRect(0, 0, 300, 50));
    EXPECT_EQ(l.closeButton, QRect(960, 0, 40, 50));
    EXPECT_EQ(l.fullScreenButton, QRect(930, 0, 30, 50));
    EXPECT_EQ(l.restoreButton, QRect(910, 0, 20, 50));
    EXPECT_EQ(l.startButton, QRect(900, 0, 10, 50));
    EXPECT_EQ(l.titleMiddle, QRect(300, 0, 600, 50));
    // Hot cells follow the window width, not the button widths: the close cell ends at 1000 - 13 =
    // 987, and the start cell begins at 955 - 3 * 32 = 859.
    EXPECT_EQ(l.closeHot, QRect(955, 0, 32, 50));
    EXPECT_EQ(l.startHot, QRect(859, 0, 32, 50));
}

TEST(DialogFrameTest, MessageBoxFrame) {
    DialogFrameInput in;
    in.width = 584;
    in.height = 204;
    const DialogFrame f = layoutDialogFrame(in);
    // The title text area is inset 10 px on each side, so it is 584 - 20 = 564 wide; the bottom
    // strip is the last 5 rows, from 204 - 5 = 199.
    EXPECT_EQ(f.title, QRect(10, 10, 564, 12));
    EXPECT_EQ(f.left, QRect(0, 0, 170, 37));
    EXPECT_EQ(f.middle, QRect(170, 0, 372, 37));
    EXPECT_EQ(f.right, QRect(542, 0, 42, 37));
    EXPECT_EQ(f.bottom, QRect(0, 199, 584, 5));
    // The close hit area is the whole right end segment.
    EXPECT_EQ(f.closeHot, f.right);
}

TEST(DialogFrameTest, MiddleFillsTheGapForAnyWidth) {
    struct Case {
        int width, height, leftWidth, rightWidth, titleHeight, bottomHeight;
    };
    // At 212 = 170 + 42 the end segments touch and the middle is 0 wide. The checks below are
    // relations, so one loop covers every width up to 899.
    const Case cases[] = {
        {212, 100, 170, 42, 37, 5},  // end segments touch: empty middle
        {213, 100, 170, 42, 37, 5},
        {300, 150, 170, 42, 37, 5},
        {899, 675, 170, 42, 37, 5},
        {401, 333, 100, 51, 30, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width=" << c.width);
        DialogFrameInput in;
        in.width = c.width;
        in.height = c.height;
        in.leftWidth = c.leftWidth;
        in.rightWidth = c.rightWidth;
        in.titleHeight = c.titleHeight;
        in.bottomHeight = c.bottomHeight;
        const DialogFrame f = layoutDialogFrame(in);
        EXPECT_EQ(f.left, QRect(0, 0, c.leftWidth, c.titleHeight));
        EXPECT_EQ(f.right, QRect(c.width - c.rightWidth, 0, c.rightWidth, c.titleHeight));
        EXPECT_EQ(f.middle.x(), rightOf(f.left));
        EXPECT_EQ(rightOf(f.middle), f.right.x());
        EXPECT_EQ(f.middle.y(), 0);
        EXPECT_EQ(f.middle.height(), f.left.height());
        EXPECT_EQ(f.bottom, QRect(0, c.height - c.bottomHeight, c.width, c.bottomHeight));
        EXPECT_EQ(f.closeHot, f.right);
    }
}

}  // namespace
}  // namespace kvm

/*
 * Tests the hint windows that HintWindows owns: one text hint, plus one item hint each for photos,
 * music and lyrics. itemHintLines turns a row of a board's photo, music or lyric table into
 * caption and value pairs. showItemHint returns false, and drops the waiting hint, when that row
 * is gone. The window tests check flags, size and painting. The last tests run the faders either
 * in virtual time through advance or with real timers, replacing the cursor position and screen
 * rectangle with fixed lambdas where placement matters.
 */
#include <array>
#include "shell/item_hint_windows.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>

#include "album/binding.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "core/board.h"
#include "core/main_board.h"
#include "album/photo_columns.h"
#include "test_support.h"

namespace kvm {
namespace {

class HintItemsTest : public ::testing::Test {
protected:
    // The board named TForm1 gets its tables from defineMainBoard in SetUp, before each test adds
    // rows.
    Board main{QStringLiteral("TForm1")};
    void SetUp() override { defineMainBoard(main); }

    // Fills one row of the photo table. The number cell is the row count plus one, so photos are
    // numbered 1, 2 and so on in the order added.
    void addPhoto(const QString& name, const QString& ext, int w, int h, const QString& orientation) {
        QStringList cells;
        for (int c = 0; c < photos::kColumnCount; ++c) cells << QString();
        cells[photos::kNumber] = QString::number(main.table(photos::kPhotoTable).count() + 1);
        cells[photos::kName] = name;
        cells[photos::kExtension] = ext;
        cells[photos::kWidth] = QString::number(w);
        cells[photos::kHeight] = QString::number(h);
        cells[photos::kOrientation] = orientation;
        main.table(photos::kPhotoTable).addRow(cells);
    }
};

// Joins each caption and value into one string, so a whole hint compares as a single list.
QStringList joined(const HintLines& lines) {
    QStringList out;
    for (const auto& [caption, value] : lines) out << caption + value;
    return out;
}

TEST_F(HintItemsTest, PhotoLinesComeFromThePhotoTable) {
    addPhoto(QStringLiteral("海边"), QStringLiteral(".jpg"), 4000, 3000, photos::kLandscape);
    addPhoto(QStringLiteral("人像"), QStringLiteral(".JpG"), 600, 800, photos::kPortrait);
    // The extension is shown in upper case whatever case is stored; for example, .JpG is shown as
    // .JPG.
    EXPECT_EQ(joined(itemHintLines(HintItem::Photo, main, 0)),
              QStringList({QStringLiteral("横照竖照：横照相片"), QStringLiteral("相片尺寸：4000*3000"),
                           QStringLiteral("相片类型：.JPG"), QStringLiteral("相片序号：1"),
                           QStringLiteral("相片名称：海边")}));
    const QStringList second = joined(itemHintLines(HintItem::Photo, main, 1));
    EXPECT_EQ(second.value(0), QStringLiteral("横照竖照：竖照相片"));
    EXPECT_EQ(second.value(1), QStringLiteral("相片尺寸：600*800"));
    EXPECT_EQ(second.value(3), QStringLiteral("相片序号：2"));
}

TEST_F(HintItemsTest, MusicAndLyricLinesShowTheBindingState) {
    Table& music = main.table(audio::kMusicTable);
    Table& lyrics = main.table(audio::kLyricTable);
    // 185000 ms is 185 s, shown below as 00:03:05; the shown name drops the folder and the
    // extension.
    music.addRow(audio::musicRowCells(1, QStringLiteral("/m/甜蜜蜜.mp3"), 185000));
    music.addRow(audio::musicRowCells(2, QStringLiteral("/m/second.Mp3"), 60000));
    lyrics.addRow(audio::lyricRowCells(1, QStringLiteral("/l/歌词.lrc")));
    lyrics.addRow(audio::lyricRowCells(2, QStringLiteral("/l/free.lrc")));
    // Song 0 and lyric 0 are bound; song 1 and lyric 1 stay free for the unbound lines.
    audio::bindSongToLyric(main, 0, 0);

    EXPECT_EQ(joined(itemHintLines(HintItem::Music, main, 0)),
              QStringList({QStringLiteral("音乐时长：00:03:05"), QStringLiteral("音乐类型：.MP3"),
                           QStringLiteral("音乐序号：1"), QStringLiteral("绑定状态：已绑定歌词"),
                           QStringLiteral("绑定歌词：歌词"), QStringLiteral("音乐名称：甜蜜蜜")}));
    const QStringList unboundSong = joined(itemHintLines(HintItem::Music, main, 1));
    EXPECT_EQ(unboundSong.value(3), QStringLiteral("绑定状态：未绑定歌词"));
    EXPECT_EQ(unboundSong.value(4), QStringLiteral("绑定歌词：无"));

    EXPECT_EQ(joined(itemHintLines(HintItem::Lyric, main, 0)),
              QStringList({QStringLiteral("歌词类型：.LRC"), QStringLiteral("歌词序号：1"),
                           QStringLiteral("歌词名称：歌词"), QStringLiteral("绑定状态：已绑定音乐"),
                           QStringLiteral("绑定音乐：甜蜜蜜")}));
    const QStringList unboundLyric = joined(itemHintLines(HintItem::Lyric, main, 1));
    EXPECT_EQ(unboundLyric.value(3), QStringLiteral("绑定状态：未绑定音乐"));
    EXPECT_EQ(unboundLyric.value(4), QStringLiteral("绑定音乐：无"));
}

TEST_F(HintItemsTest, MissingRowsGiveNoLinesAndShowNoHint) {
    addPhoto(QStringLiteral("a"), QStringLiteral(".jpg"), 10, 10, photos::kLandscape);
    // This board never goes through defineMainBoard and has no rows to read.
    Board empty{QStringLiteral("TForm1")};
    // Index 1 is past the single photo, -1 is below zero, and the music table is empty; each case
    // gives no lines.
    EXPECT_TRUE(itemHintLines(HintItem::Photo, main, 1).empty());
    EXPECT_TRUE(itemHintLines(HintItem::Photo, main, -1).empty());
    EXPECT_TRUE(itemHintLines(HintItem::Music, main, 0).empty());
    EXPECT_TRUE(itemHintLines(HintItem::Lyric, empty, 0).empty());

    HintWindows hints;
    // A present row starts the wait as a text hint does; a missing row returns false and also
    // clears the hint already waiting.
    EXPECT_TRUE(hints.showItemHint(HintItem::Photo, main, 0));
    EXPECT_EQ(hints.itemHint(HintItem::Photo).fader().state(), HintFader::State::Waiting);
    // A tile whose row has gone meanwhile drops the waiting hint.
    EXPECT_FALSE(hints.showItemHint(HintItem::Photo, main, 5));
    EXPECT_EQ(hints.itemHint(HintItem::Photo).fader().state(), HintFader::State::Hidden);
}

TEST(HintWindowTest, WindowsNeverTakeFocusMouseOrATaskBarEntry) {
    HintWindows hints;
    const std::array<HintWindow*, 4> windows = {&hints.textHint(), &hints.itemHint(HintItem::Photo),
                                                &hints.itemHint(HintItem::Music), &hints.itemHint(HintItem::Lyric)};
    for (HintWindow* w : windows) {
        const Qt::WindowFlags f = w->windowFlags();
        // Masking with WindowType_Mask keeps only the window type, so this check ignores the hint
        // flags tested below.
        EXPECT_EQ(f & Qt::WindowType_Mask, Qt::ToolTip) << w->objectName().toStdString();
        EXPECT_TRUE(f & Qt::FramelessWindowHint);
        EXPECT_TRUE(f & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(f & Qt::WindowTransparentForInput);
        EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(hints.textHint().objectName(), QStringLiteral("TForm30"));
    EXPECT_EQ(hints.textHint().windowTitle(), QStringLiteral("提示窗口"));
    EXPECT_EQ(hints.itemHint(HintItem::Music).objectName(), QStringLiteral("TForm32"));
    EXPECT_EQ(hints.itemHint(HintItem::Lyric).windowTitle(), QStringLiteral("歌词控件渐变提示信息"));
}

TEST(HintWindowTest, TextHintSizesItselfAndDrawsWhiteOnRoundedOrange) {
    HintWindows hints;
    TextHintWindow& w = hints.textHint();
    w.setText(QStringLiteral("支持多个相片文件一起添加使用"));
    // The label is reached by its object name inside the window.
    const QLabel* label = w.findChild<QLabel*>(QStringLiteral("Label_xianshi_xiaoxi"));
    ASSERT_NE(label, nullptr);
    // The label sits at (8, 8) and is 5 px wider than its size hint, and the window is 16 px
    // larger each way, so there is an 8 px margin on every side.
    EXPECT_EQ(label->pos(), QPoint(8, 8));
    EXPECT_EQ(label->width(), label->sizeHint().width() + 5);
    EXPECT_EQ(w.size(), label->size() + QSize(16, 16));
    const QSize shortSize = w.size();
    w.setText(QStringLiteral("全屏"));
    EXPECT_LT(w.width(), shortSize.width());

    // The rounded mask leaves out the corner pixels, while the pixel next to the top-left corner
    // and the middle pixel are inside it.
    const QRegion mask = w.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(w.width() - 1, w.height() - 1)));
    EXPECT_TRUE(mask.contains(QPoint(1, 0)));
    EXPECT_TRUE(mask.contains(QPoint(w.width() / 2, w.height() / 2)));

    w.setText(QStringLiteral("支持多个相片文件一起添加使用"));
    // grab renders the widget without showing it, so its colours can be read in the test.
    const QImage image = w.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 128, 0));
    // Orange has no blue; the glyphs, white blended into it, do.
    int light = 0;
    // The 8 px margin is skipped, so only the label's area is scanned for text pixels.
    for (int y = 8; y < w.height() - 8; ++y)
        for (int x = 8; x < w.width() - 8; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 160 && c.blue() > 100) ++light;
        }
    EXPECT_GT(light, 20) << "the text should be drawn in white";
}

TEST(HintWindowTest, ItemHintGrowsAndShrinksWithItsLines) {
    HintWindows hints;
    ItemHintWindow& w = hints.itemHint(HintItem::Music);
    // setLines resizes the window to its content on each call, so sizes are compared after each
    // one.
    w.setLines({{QStringLiteral("音乐时长："), QStringLiteral("00:03:05")}, {QStringLiteral("音乐名称："), QStringLiteral("a")}});
    const QSize two = w.size();
    w.setLines({{QStringLiteral("音乐时长："), QStringLiteral("00:03:05")},
                {QStringLiteral("音乐名称："), QStringLiteral("a much longer song name than before")},
                {QStringLiteral("音乐序号："), QStringLiteral("3")}});
    EXPECT_GT(w.height(), two.height());
    EXPECT_GT(w.width(), two.width());
    w.setLines({{QStringLiteral("音乐序号："), QStringLiteral("1")}});
    // lineTexts joins caption and value, and the earlier lines are gone after a shorter list.
    EXPECT_EQ(w.lineTexts(), QStringList({QStringLiteral("音乐序号：1")}));
    EXPECT_LT(w.height(), two.height());
}

// Virtual time through the faders; the real timers never get to run because
// no events are processed.
TEST(HintWindowTest, MovingToAnotherControlShowsOnlyTheSecondHintAtTheCursor) {
    HintWindows hints;
    // A fixed cursor near the bottom-right corner and a fixed screen make placement the same on
    // every machine.
    hints.cursorPos = [] { return QPoint(1360, 760); };
    hints.screenRect = [] { return QRect(0, 0, 1366, 768); };
    TextHintWindow& w = hints.textHint();

    hints.showTextHint(QStringLiteral("first"));
    w.fader().advance(1500);
    // The fade-out at 1500 ms cancels the first hint while it still waits; the second request then
    // needs its own full 2000 ms.
    hints.startFadeOut();
    hints.showTextHint(QStringLiteral("支持多个音乐文件一起添加使用"));
    w.fader().advance(1999);
    EXPECT_FALSE(w.isVisible());
    w.fader().advance(1);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.text(), QStringLiteral("支持多个音乐文件一起添加使用"));
    // Near the bottom-right corner the text hint stays on the screen.
    EXPECT_LE(w.x() + w.width(), 1366);
    EXPECT_LE(w.y() + w.height(), 768);
    // With the cursor at y 760, 770 - height - 12 equals 760 - height - 2, so the hint sits above
    // the cursor.
    EXPECT_EQ(w.pos(), QPoint(1366 - w.width() - 5, 770 - w.height() - 12));

    // The item hints go at the cursor whatever the screen.
    Board main{QStringLiteral("TForm1")};
    defineMainBoard(main);
    main.table(audio::kLyricTable).addRow(audio::lyricRowCells(1, QStringLiteral("/l/a.lrc")));
    // An item hint needs a row, so one lyric row at index 0 is added for it.
    ASSERT_TRUE(hints.showItemHint(HintItem::Lyric, main, 0));
    ItemHintWindow& item = hints.itemHint(HintItem::Lyric);
    item.fader().advance(2000);
    ASSERT_TRUE(item.isVisible());
    // Item hints take only the cursor offset, 1360 - 20 and 760 + 10, even though 770 lies below
    // the 768-pixel screen.
    EXPECT_EQ(item.pos(), QPoint(1340, 770));
    hints.closeItemHint(HintItem::Lyric);
    EXPECT_FALSE(item.isVisible());
}

TEST(HintWindowTest, WithoutPerWindowOpacityTheHintShowsAtFullStrength) {
    HintWindows hints;
    TextHintWindow& w = hints.textHint();
    // Under the offscreen platform fades() reports false; on other platforms this check is
    // skipped.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        EXPECT_FALSE(w.fades());
    }
    w.setFades(false);
    hints.showTextHint(QStringLiteral("全屏"));
    w.fader().advance(2000);
    ASSERT_TRUE(w.isVisible());
    // Alpha still follows the fade steps; with fading off, only the window opacity stays at 1.0.
    EXPECT_EQ(w.fader().alpha(), 10);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);

    w.setFades(true);
    // Turning fading back on applies the current alpha as opacity, 10 / 255, which is about 0.039.
    EXPECT_NEAR(w.windowOpacity(), 10 / 255.0, 0.01);
    hints.startFadeOut();
    w.fader().advance(26);
    EXPECT_FALSE(w.isVisible());
}

// The real timers carry the same cycle: shown after the delay, gone after
// the hold and the fade-out.
TEST(HintWindowTest, RealTimersRunTheWholeCycle) {
    HintWindows hints;
    hints.cursorPos = [] { return QPoint(300, 300); };
    TextHintWindow& w = hints.textHint();
    hints.showTextHint(QStringLiteral("预览音乐文件"));
    EXPECT_FALSE(w.isVisible());
    // waitUntil lets events run, so the real timers drive the fader here instead of advance.
    ASSERT_TRUE(test::waitUntil([&] { return w.isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return w.fader().state() == HintFader::State::Holding; }));
    EXPECT_EQ(w.fader().alpha(), 255);
    ASSERT_TRUE(test::waitUntil([&] { return !w.isVisible(); }));
    EXPECT_EQ(w.fader().alpha(), 0);
}

}  // namespace
}  // namespace kvm

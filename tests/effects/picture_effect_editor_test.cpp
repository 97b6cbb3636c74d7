/*
 * Drives PictureEffectEditor through its inputs and buttons and checks three things: the effects
 * table, the numbered visible list and the preview playback with its hand-over to the main board.
 * The fixture writes 120 preview frames into the first effect folder so that effect names are
 * offered. During a preview each tick shows the next frame of every started row, and 25 ticks move
 * the clock on by one second, as the checks below trace. The last test opens the editor through
 * the main window command and checks the row it leaves in the main board's table.
 */
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "effects/picture_effect_editor.h"
#include "panels/row_drag_list.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/main_window_fixture.h"
#include "test_support.h"

namespace kvm::effects::picture {

namespace {

// Preview frames of effect folder 1: frame n is a small square whose red
// is n, placed by the PNG offset.
void writePreviewFrames(const test::ProgramFolder& pf, int count) {
    // Frames are numbered from 1 to match the n.png file names, and the x offset grows with n.
    // Frame 1 therefore lands at (101, 50), which the playback test checks through the label's
    // geometry.
    for (int n = 1; n <= count; ++n) {
        QImage frame(20, 10, QImage::Format_ARGB32);
        frame.fill(QColor(n, 200, 0));
        frame.setOffset(QPoint(100 + n, 50));
        // ASSERT_TRUE in a void helper returns only from the helper, so SetUp goes on even if a
        // frame fails to save.
        ASSERT_TRUE(frame.save(pf.path(effectFolder(0) + QStringLiteral("/%1.png").arg(n))));
    }
}

}  // namespace

class PictureEffectEditorTest : public ::testing::Test {
protected:
    // Temporary program folder that holds the effect folders for the whole test.
    test::ProgramFolder pf;
    // Board that handOver writes the effects table into.
    Board main{QStringLiteral("TForm1")};
    WorkPaths paths{pf.path(), &main};
    std::unique_ptr<PictureEffectEditor> editor;
    // Texts the editor passes to its message callback, collected here in place of message boxes.
    QStringList messages;

    // The folder and its frames must exist before prepareInputs runs, because the effect input is
    // filled from the installed folders. The first test shows the input going empty once the
    // folder is removed and the inputs are prepared again.
    void SetUp() override {
        defineMainBoard(main);
        QDir().mkpath(pf.path(effectFolder(0)));
        writePreviewFrames(pf, 120);
        editor = std::make_unique<PictureEffectEditor>(main, paths);
        editor->message = [this](const QString& m) { messages << m; };
        editor->prepareInputs();
    }
    // Selects combo indexes, not values: index n stands for minute or second n, as the item texts
    // "00  分" to "59  秒" show.
    void add(int minute, int second, int effect) {
        editor->minuteInput()->setCurrentIndex(minute);
        editor->secondInput()->setCurrentIndex(second);
        editor->effectInput()->setCurrentIndex(effect);
        editor->button(QStringLiteral("添加特效"))->click();
    }
    // Column c of every row of t, in row order.
    QStringList cells(const Table& t, int c) {
        QStringList all;
        for (int r = 0; r < t.count(); ++r) all << t.cell(r, c);
        return all;
    }
};

TEST_F(PictureEffectEditorTest, InputsAndNoEffectInstalled) {
    EXPECT_EQ(editor->minuteInput()->count(), 60);
    EXPECT_EQ(editor->secondInput()->itemText(59), QStringLiteral("59  秒"));
    EXPECT_EQ(editor->minuteInput()->itemText(0), QStringLiteral("00  分"));
    EXPECT_EQ(editor->effectInput()->count(), 10);
    EXPECT_EQ(editor->effectInput()->currentText(), QStringLiteral("画面特效1"));
    // The list says what it lists, and each effect what it shows.
    EXPECT_EQ(editor->visibleList().captions.value(3), QStringLiteral("画面特效名称"));
    EXPECT_EQ(editor->effectDescription()->text(), QStringLiteral("漏光：暖色光晕沿画面边缘流动"));
    editor->effectInput()->setCurrentIndex(7);
    EXPECT_EQ(editor->effectDescription()->text(), QStringLiteral("雪花：雪花纷纷飘落"));
    EXPECT_EQ(editor->effectInput()->itemData(7, Qt::ToolTipRole).toString(), QStringLiteral("雪花：雪花纷纷飘落"));

    // Removing the folder and preparing again leaves no names. Adding then only reports the
    // missing effects and writes no row.
    QDir(pf.path(effectFolder(0))).removeRecursively();
    editor->prepareInputs();
    EXPECT_EQ(editor->effectInput()->count(), 0);
    editor->button(QStringLiteral("添加特效"))->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("先安装画面特效！没有找到画面特效文件。")});
    EXPECT_EQ(editor->effects().count(), 0);
}

TEST_F(PictureEffectEditorTest, AddDeleteReorderAndHandOver) {
    add(0, 5, 0);
    add(1, 0, 9);
    add(0, 5, 3);
    add(2, 30, 5);
    EXPECT_EQ(editor->effectInput()->currentIndex(), 0);  // back to the first name after adding
    // Rows keep the order they were added in and are not sorted by time, so the two 00:05 entries
    // sit at positions 0 and 2.
    EXPECT_EQ(cells(editor->effects(), column::kStart), (QStringList{"00:05", "01:00", "00:05", "02:30"}));
    // The shown name carries the effect index plus one: indexes 0 to 4 get one kind of name and 5
    // to 9 the other. Column 4 keeps the zero-based index.
    EXPECT_EQ(cells(editor->visibleList(), 3), (QStringList{"画面特效1", "粒子特效10", "画面特效4", "粒子特效6"}));
    EXPECT_EQ(cells(editor->visibleList(), 4), (QStringList{"0", "9", "3", "5"}));
    // The effect just added is the selected one.
    EXPECT_EQ(editor->list()->selectedRowNumbers(), std::vector<int>{3});

    // With nothing selected, delete only reports the problem and removes nothing.
    editor->list()->clearSelection();
    editor->button(QStringLiteral("删除特效"))->click();
    EXPECT_EQ(messages.value(0), QStringLiteral("没有选中已添加的特效！"));
    editor->selectRows({1, 2});
    editor->button(QStringLiteral("删除特效"))->click();
    // After deleting rows 1 and 2 the two rows left are numbered 1 and 2 again.
    EXPECT_EQ(cells(editor->visibleList(), 0), (QStringList{"1", "2"}));
    EXPECT_EQ(cells(editor->effects(), column::kName), (QStringList{"画面特效1", "粒子特效6"}));

    // Effect index 1 gets the name 画面特效2 and becomes row 2. The reorder below moves it to the
    // front.
    add(3, 3, 1);
    // Dragging the last row before the first: the table's rows travel whole,
    // the list is numbered afresh.
    editor->reorder({2, 0, 1});
    EXPECT_EQ(cells(editor->effects(), column::kName), (QStringList{"画面特效2", "画面特效1", "粒子特效6"}));
    // The number column moves with its row, so each row keeps its effect index.
    EXPECT_EQ(cells(editor->effects(), column::kNumber), (QStringList{"1", "0", "5"}));
    EXPECT_EQ(cells(editor->visibleList(), 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(cells(editor->visibleList(), 2), (QStringList{"03:03", "00:05", "02:30"}));

    // Row 0 is marked running so the check can show that handOver writes every row with state
    // kWaiting and every other cell unchanged.
    editor->effects().setCell(0, column::kState, kRunning);
    editor->handOver();
    const Table& mine = main.table(kEffectTable);
    ASSERT_EQ(mine.count(), 3);
    for (int r = 0; r < 3; ++r) {
        QStringList expected = editor->effects().row(r);
        expected[column::kState] = kWaiting;
        EXPECT_EQ(mine.row(r), expected);
    }

    // After deleting all rows, a full preview has nothing to play and only reports that.
    editor->button(QStringLiteral("全部删除"))->click();
    EXPECT_EQ(editor->effects().count(), 0);
    EXPECT_EQ(editor->visibleList().count(), 0);
    editor->button(QStringLiteral("全部预览"))->click();
    EXPECT_EQ(messages.last(), QStringLiteral("没有添加画面特效!"));
}

TEST_F(PictureEffectEditorTest, PreviewPlaysTheFramesOfEveryRowAndStops) {
    add(0, 1, 0);
    add(0, 1, 0);
    add(0, 2, 7);  // folder 8 is missing: runs its frames, shows nothing
    editor->button(QStringLiteral("全部预览"))->click();
    ASSERT_TRUE(editor->previewing());
    EXPECT_FALSE(editor->button(QStringLiteral("添加特效"))->isEnabled());
    EXPECT_TRUE(editor->button(QStringLiteral("停止预览"))->isEnabled());
    ASSERT_NE(editor->previewImage(2), nullptr);
    // 24 ticks stay inside 00:00, so rows set for 00:01 are still hidden.
    for (int t = 1; t < 25; ++t) editor->tick();
    EXPECT_TRUE(editor->previewImage(0)->isHidden());
    // The 25th tick reaches 00:01. Rows 0 and 1 start together and both show frame 1 at its PNG
    // offset.
    editor->tick();  // 00:01
    EXPECT_EQ(editor->clockText(), QStringLiteral("00:01"));
    for (int row : {0, 1}) {
        QLabel* image = editor->previewImage(row);
        EXPECT_FALSE(image->isHidden());
        ASSERT_FALSE(image->pixmap().isNull());
        EXPECT_EQ(image->pixmap().toImage().pixelColor(0, 0).red(), 1);
        EXPECT_EQ(image->geometry(), QRect(101, 50, 20, 10));
    }
    // One frame per tick after the start: 59 more ticks reach frame 60. Row 2, set for 00:02,
    // started at tick 50. Its label is shown but holds no picture, because effect 8 has no frames.
    for (int t = 0; t < 59; ++t) editor->tick();
    EXPECT_EQ(editor->previewImage(0)->pixmap().toImage().pixelColor(0, 0).red(), 60);
    EXPECT_FALSE(editor->previewImage(2)->isHidden());
    EXPECT_TRUE(editor->previewImage(2)->pixmap().isNull());
    // Row 0 shows all 120 frames, then ends; the run goes on until the last
    // row (started a second later) has ended too.
    for (int t = 0; t < 60; ++t) editor->tick();
    EXPECT_EQ(editor->previewImage(0)->pixmap().toImage().pixelColor(0, 0).red(), 120);
    editor->tick();
    EXPECT_TRUE(editor->previewImage(0)->isHidden());
    ASSERT_TRUE(editor->previewing());
    // Bounded so that a run that never ends fails the test instead of hanging it.
    int ticks = 0;
    while (editor->previewing() && ticks < 1000) {
        editor->tick();
        ++ticks;
    }
    // Row 2 started 25 ticks after rows 0 and 1: its frame 120 comes at tick 169 and it ends at
    // tick 170, 25 ticks after tick 145.
    EXPECT_EQ(ticks, 25);
    // The end of the run puts the clock back to 00:00, removes the preview labels, enables the
    // inputs again and leaves every state "tingzhi".
    EXPECT_EQ(editor->clockText(), QStringLiteral("00:00"));
    EXPECT_EQ(editor->previewImage(0), nullptr);
    EXPECT_TRUE(editor->button(QStringLiteral("添加特效"))->isEnabled());
    EXPECT_EQ(cells(editor->effects(), column::kState), (QStringList{"tingzhi", "tingzhi", "tingzhi"}));
}

// Effects at 00:02 and 00:07: the first has ended (00:06.8) before the
// second starts, and the run goes on until the second has played too.
TEST_F(PictureEffectEditorTest, AFullRunWaitsForAnEffectThatStartsAfterTheOthersEnded) {
    // Added out of time order, so row 0 holds the later effect at 00:07.
    add(0, 7, 0);
    add(0, 2, 0);
    editor->button(QStringLiteral("全部预览"))->click();
    int lateStart = -1;
    int ticks = 0;
    while (editor->previewing() && ticks < 1000) {
        editor->tick();
        ++ticks;
        // Records the first tick at which the 00:07 row's label is visible.
        if (QLabel* late = editor->previewImage(0); late && !late->isHidden() && lateStart < 0) lateStart = ticks;
    }
    // 7 seconds at 25 ticks a second is tick 175.
    EXPECT_GE(lateStart, 175);  // 00:07
    // Its 120 frames are played; the tick after the last ends it, and the run.
    EXPECT_EQ(ticks, lateStart + 120);
}

TEST_F(PictureEffectEditorTest, SinglePreviewStepsOnlyTheSelectedRow) {
    add(0, 0, 0);
    add(0, 0, 0);
    // Without a selection, a single preview reports the problem and does not start.
    editor->list()->clearSelection();
    editor->button(QStringLiteral("单个预览"))->click();
    EXPECT_EQ(messages.value(0), QStringLiteral("没有选中已添加的特效！"));
    EXPECT_FALSE(editor->previewing());
    editor->selectRows({1});
    editor->button(QStringLiteral("单个预览"))->click();
    ASSERT_TRUE(editor->previewing());
    // The clock's first tick is 00:00 still: the effect starts there.
    editor->tick();
    // Row 0 is also set for 00:00, but it stays hidden because only the selected row steps.
    EXPECT_TRUE(editor->previewImage(0)->isHidden());
    EXPECT_FALSE(editor->previewImage(1)->isHidden());
    // Stopping removes the preview labels and sets every row's state to "tingzhi".
    editor->button(QStringLiteral("停止预览"))->click();
    EXPECT_FALSE(editor->previewing());
    EXPECT_EQ(editor->previewImage(1), nullptr);
    EXPECT_EQ(cells(editor->effects(), column::kState), (QStringList{"tingzhi", "tingzhi"}));
}

// One effect set for 00:10 plays at once: its first frame shows at the first
// tick.
TEST_F(PictureEffectEditorTest, SinglePreviewStartsAtTheEffectsTime) {
    add(0, 0, 0);
    add(0, 10, 0);
    // No row is selected by hand here: the row added last is still selected, so the single preview
    // plays the 00:10 row.
    editor->button(QStringLiteral("单个预览"))->click();
    ASSERT_TRUE(editor->previewing());
    // The first tick sets the clock to the selected row's start time instead of counting up from
    // 00:00.
    editor->tick();
    EXPECT_EQ(editor->clockText(), QStringLiteral("00:10"));
    EXPECT_FALSE(editor->previewImage(1)->isHidden());
    EXPECT_TRUE(editor->previewImage(0)->isHidden());
}

}  // namespace kvm::effects::picture

namespace kvm {

TEST_F(MainWindowTest, PictureEffectsCommandOpensTheEditorAndHandsItsTableOver) {
    // Only the folder of the first effect is made, with no frames in it, which is enough for names
    // to be offered and one row to be added.
    QDir().mkpath(pf.path(effects::picture::effectFolder(0)));
    start();
    ASSERT_TRUE(startedOk);
    ASSERT_TRUE(windows->main->hasCommand(QString::fromUtf8(command::kPictureEffects)));
    effects::picture::PictureEffectEditor* editor = nullptr;
    // Finds the editor among the feature windows. If there were more than one, the last match
    // would win.
    for (auto& w : windows->features)
        if (auto* e = dynamic_cast<effects::picture::PictureEffectEditor*>(w.get())) editor = e;
    ASSERT_NE(editor, nullptr);
    bool added = false;
    // Queued before runCommand and run by the event loop while the command has the editor open.
    // The return button then closes the editor.
    QTimer::singleShot(0, editor, [&] {
        ASSERT_TRUE(test::waitUntil([&] { return editor->isVisible(); }));
        editor->secondInput()->setCurrentIndex(4);
        editor->button(QStringLiteral("添加特效"))->click();
        added = editor->effects().count() == 1;
        editor->button(QStringLiteral("返     回"))->click();
    });
    // Rejects the editor after ten seconds so that a stuck dialog ends the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, editor, [editor] { editor->reject(); });
    guard.start(10000);
    ASSERT_TRUE(windows->main->runCommand(QString::fromUtf8(command::kPictureEffects)));
    EXPECT_TRUE(added);
    const Table& table = windows->main->board().table(effects::picture::kEffectTable);
    ASSERT_EQ(table.count(), 1);
    // Second index 4 gives "00:04". The other cells are the ones addPictureEffect writes for
    // effect index 0.
    EXPECT_EQ(table.row(0), (QStringList{"120", "00:04", "暂无", "tingzhi", "画面特效1", "0"}));
}

}  // namespace kvm

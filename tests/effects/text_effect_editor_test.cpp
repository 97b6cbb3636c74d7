/*
 * Drives TextEffectEditor: its input defaults and sample label, adding with its checks, deleting,
 * reordering by drop, and preview runs in which labels cross the preview area. Each preview tick
 * moves the started labels, and the editor's board texts are read as the run's clock and counters.
 * Runs end by themselves once every effect has crossed, or when they are stopped. Closing hands
 * the rows over to the main board, and the last test does this through the main window command.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/board.h"
#include "effects/text_effect_editor.h"
#include "effects/text_motion.h"
#include "panels/row_drag_list.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/main_window_fixture.h"
#include "test_support.h"

namespace kvm::effects {

class TextEffectEditorTest : public ::testing::Test {
protected:
    Board main{QStringLiteral("TForm1")};
    // Built on the main board, which is where handOver writes the effects table.
    TextEffectEditor editor{main};
    QStringList messages;

    void SetUp() override {
        // Collects message texts in place of message boxes.
        editor.message = [this](const QString& m) { messages << m; };
    }
    // Adds an effect through the inputs.
    void add(const QString& text, int minute, int second, int effect) {
        editor.textInput()->setText(text);
        editor.minuteInput()->setCurrentIndex(minute);
        editor.secondInput()->setCurrentIndex(second);
        editor.effectInput()->setCurrentIndex(effect);
        editor.button(QStringLiteral("添加特效"))->click();
    }
    // Clears the selection first, then selects each given row whole through its column-0 index.
    void select(std::initializer_list<int> rows) {
        QItemSelectionModel* s = editor.list()->selectionModel();
        s->clearSelection();
        for (int r : rows)
            s->select(editor.list()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The text cell of every effect row, in order.
    QStringList texts() {
        QStringList all;
        for (int r = 0; r < editor.effects().count(); ++r) all << editor.effects().cell(r, column::kText);
        return all;
    }
    // Ticks until the clock shows `clock`, at most `limit` ticks.
    void tickTo(const QString& clock, int limit = 3000) {
        // Stops as soon as the clock matches. If it never does, it returns quietly after the limit
        // and the checks that follow fail.
        for (int i = 0; i < limit && editor.board().text(QStringLiteral("Edit_shijian")) != clock; ++i) editor.tick();
    }
};

TEST_F(TextEffectEditorTest, InputsStartAtTheirDefaultsAndOfferOnlyNamesWithAMotion) {
    // The editor's own board is named TForm3.
    EXPECT_EQ(editor.className(), QStringLiteral("TForm3"));
    EXPECT_EQ(editor.textInput()->text(), QStringLiteral("此处输入文字"));
    EXPECT_EQ(editor.minuteInput()->count(), 60);
    EXPECT_EQ(editor.minuteInput()->itemText(7), QStringLiteral("07  分"));
    EXPECT_EQ(editor.secondInput()->itemText(59), QStringLiteral("59  秒"));
    // Seven effects are offered, one for each row of the catalogue table checked below.
    EXPECT_EQ(editor.effectInput()->count(), 7);
    // Colours are offered by their Chinese names; the stored name stays clWhite.
    EXPECT_EQ(editor.colourInput()->currentText(), QStringLiteral("白色"));
    EXPECT_EQ(editor.colourInput()->currentData().toString(), QStringLiteral("clWhite"));
    EXPECT_EQ(editor.fontInput()->currentText(), QStringLiteral("黑体"));
    // 31 font sizes, with 10 chosen at first.
    EXPECT_EQ(editor.sizeInput()->count(), 31);
    EXPECT_EQ(editor.sizeInput()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(editor.board().table(kCatalogueTable).count(), 7);
    for (const char* caption : {"添加特效", "单个预览", "全部预览", "停止预览", "删除特效", "全部删除", "返     回"})
        EXPECT_NE(editor.button(QString::fromUtf8(caption)), nullptr) << caption;
    // The sample mirrors the inputs.
    editor.textInput()->setText(QStringLiteral("新年快乐"));
    editor.boldInput()->setChecked(true);
    editor.sizeInput()->setCurrentIndex(editor.sizeInput()->findText(QStringLiteral("30")));
    EXPECT_EQ(editor.sampleLabel()->text(), QStringLiteral("新年快乐"));
    EXPECT_TRUE(editor.sampleLabel()->font().bold());
    // Size 30 shows in the sample as pixel size 40.
    EXPECT_EQ(editor.sampleLabel()->font().pixelSize(), 40);
}

TEST_F(TextEffectEditorTest, AddRefusesAnEmptyTextAndListsEveryRow) {
    // An empty text is refused with a message and adds no row.
    add(QString(), 0, 1, 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("没有输入文字内容！")});
    EXPECT_EQ(editor.effects().count(), 0);
    editor.underlineInput()->setChecked(true);
    add(QStringLiteral("甲"), 0, 1, 1);
    ASSERT_EQ(editor.visibleList().count(), 1);
    // The list shows the motion's name for effect 1 and the colour's display name, while the table
    // keeps the stored name clWhite.
    EXPECT_EQ(editor.visibleList().cell(0, 2), QStringLiteral("从左向右"));
    EXPECT_EQ(editor.visibleList().cell(0, 3), QStringLiteral("白色"));
    EXPECT_EQ(editor.effects().cell(0, column::kColourName), QStringLiteral("clWhite"));
    // The underline box shows up as text in list column 8.
    EXPECT_EQ(editor.visibleList().cell(0, 8), QStringLiteral("下划线"));
    EXPECT_EQ(editor.list()->model()->rowCount(), 1);
    QCoreApplication::processEvents();  // the list's model resets on the next turn
    EXPECT_EQ(editor.list()->model()->columnCount(), 10);
    // The model has ten columns, with the last one hidden.
    EXPECT_TRUE(editor.list()->isColumnHidden(9));
}

TEST_F(TextEffectEditorTest, SecondOpenKeepsEffectsAndResetsInputsButNotStyles) {
    add(QStringLiteral("甲"), 2, 3, 4);
    editor.colourInput()->setCurrentIndex(0);
    editor.fontInput()->setCurrentIndex(1);
    editor.sizeInput()->setCurrentIndex(5);
    editor.italicInput()->setChecked(true);
    // Preparing again keeps the effects, resets the text, times and effect, and puts colour, font
    // and size back to their defaults. The italic box stays checked.
    editor.prepareInputs();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("甲")});
    EXPECT_EQ(editor.visibleList().count(), 1);
    EXPECT_EQ(editor.textInput()->text(), QStringLiteral("此处输入文字"));
    EXPECT_EQ(editor.minuteInput()->currentIndex(), 0);
    EXPECT_EQ(editor.secondInput()->currentIndex(), 0);
    EXPECT_EQ(editor.effectInput()->currentIndex(), 0);
    // Colours are offered by their Chinese names; the stored name stays clWhite.
    EXPECT_EQ(editor.colourInput()->currentText(), QStringLiteral("白色"));
    EXPECT_EQ(editor.colourInput()->currentData().toString(), QStringLiteral("clWhite"));
    EXPECT_EQ(editor.fontInput()->currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(editor.sizeInput()->currentText(), QStringLiteral("10"));
    EXPECT_TRUE(editor.italicInput()->isChecked());
}

TEST_F(TextEffectEditorTest, DeleteSeveralRowsKeepsTheOthersInOrder) {
    // With no effects and no selection, delete only reports the problem.
    editor.button(QStringLiteral("删除特效"))->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("没有选中已添加的特效！")});
    for (const char* t : {"一", "二", "三", "四", "五"}) add(QString::fromUtf8(t), 0, 1, 0);
    select({0, 2, 3});
    editor.button(QStringLiteral("删除特效"))->click();
    // Deleting rows 0, 2 and 3 of five leaves the second and fifth in their old order.
    EXPECT_EQ(texts(), (QStringList{"二", "五"}));
    // The visible list's first column shows the effect's text.
    EXPECT_EQ(editor.visibleList().cell(1, 0), QStringLiteral("五"));
    EXPECT_EQ(editor.list()->model()->rowCount(), 2);
    editor.button(QStringLiteral("全部删除"))->click();
    EXPECT_EQ(editor.effects().count(), 0);
    EXPECT_EQ(editor.visibleList().count(), 0);
    messages.clear();
    editor.button(QStringLiteral("全部预览"))->click();
    editor.button(QStringLiteral("单个预览"))->click();
    // Both previews report the same message when there is nothing to play.
    EXPECT_EQ(messages, (QStringList{"没有添加文字特效!", "没有添加文字特效!"}));
}

TEST_F(TextEffectEditorTest, DroppedRowsReorderTheTableAndTheList) {
    for (const char* t : {"一", "二", "三"}) add(QString::fromUtf8(t), 0, 1, 0);
    ASSERT_TRUE(editor.list()->onDrop);
    // The drop gives the new order as old row numbers, so row 2 moves to the front.
    editor.list()->onDrop({2, 0, 1});
    EXPECT_EQ(texts(), (QStringList{"三", "一", "二"}));
    EXPECT_EQ(editor.visibleList().cell(0, 0), QStringLiteral("三"));
    // A list that is not a permutation of the rows changes nothing.
    editor.list()->onDrop({0, 0, 1});  // not a reorder
    EXPECT_EQ(texts(), (QStringList{"三", "一", "二"}));
}

TEST_F(TextEffectEditorTest, EqualStartTimesMoveTogether) {
    add(QStringLiteral("一"), 0, 1, 1);
    add(QStringLiteral("二"), 0, 1, 1);
    add(QStringLiteral("三"), 0, 3, 1);
    editor.button(QStringLiteral("全部预览"))->click();
    ASSERT_TRUE(editor.previewing());
    // A run locks the text input and the list, enables stop and hides the sample.
    EXPECT_FALSE(editor.textInput()->isEnabled());
    EXPECT_FALSE(editor.list()->isEnabled());
    EXPECT_TRUE(editor.button(QStringLiteral("停止预览"))->isEnabled());
    EXPECT_TRUE(editor.sampleLabel()->isHidden());
    EXPECT_EQ(editor.board().text(QStringLiteral("Edit_chuangjian")), QStringLiteral("chuangjian"));
    tickTo(QStringLiteral("00:01"));
    // The counter reads 25 once the clock reaches 00:01.
    EXPECT_EQ(editor.board().text(QStringLiteral("Edit_wenzi_num")), QStringLiteral("25"));
    QLabel* one = editor.previewLabel(0);
    QLabel* two = editor.previewLabel(1);
    ASSERT_TRUE(one && two);
    for (int i = 0; i < 10; ++i) editor.tick();
    EXPECT_FALSE(one->isHidden() || two->isHidden());
    EXPECT_TRUE(editor.previewLabel(2)->isHidden());
    // Effect 1 moves right: the label starts with its right edge at x = 0 and moves 3 pixels a
    // tick. After the tick that reached 00:01 and 10 more ticks, that is 11 steps, so the right
    // edge is at 33.
    EXPECT_EQ(one->x() + one->width(), 3 * 11);
    // Both rows share their start and motion, so their right edges move in step.
    EXPECT_EQ(one->x() + one->width(), two->x() + two->width());
    EXPECT_EQ(one->y(), 256);
    // The 00:03 row is still waiting.
    EXPECT_EQ(editor.effects().cell(2, column::kState), kWaiting);
    // The run ends by itself once all three have crossed the right edge.
    for (int i = 0; i < 2000 && editor.previewing(); ++i) editor.tick();
    EXPECT_FALSE(editor.previewing());
    // The end of the run removes the labels, unlocks the inputs, shows the sample, puts the clock
    // back to 00:00 and sets Edit_chuangjian to "wu".
    EXPECT_EQ(editor.previewLabel(0), nullptr);
    EXPECT_TRUE(editor.textInput()->isEnabled());
    EXPECT_FALSE(editor.sampleLabel()->isHidden());
    EXPECT_EQ(editor.board().text(QStringLiteral("Edit_shijian")), QStringLiteral("00:00"));
    EXPECT_EQ(editor.board().text(QStringLiteral("Edit_chuangjian")), QStringLiteral("wu"));
}

// Every motion ends, also those heading left or up, and the run ends once
// every effect has crossed, also one that starts after an earlier one has
// gone: a run of effects at 00:02 and 00:07 shows both.
TEST_F(TextEffectEditorTest, AFullRunEndsAfterEveryEffectHasCrossed) {
    // 10 pixels a tick: the first has gone well before the second starts.
    editor.board().setText(QStringLiteral("Edit_wenzizhuangshi_num"), QStringLiteral("10"));
    // Runs every motion once, each time on a fresh pair of rows.
    for (int effect = 0; effect < kMotionCount; ++effect) {
        SCOPED_TRACE(effect);
        editor.button(QStringLiteral("全部删除"))->click();
        add(QStringLiteral("早"), 0, 2, effect);
        add(QStringLiteral("晚"), 0, 7, effect);
        editor.button(QStringLiteral("全部预览"))->click();
        ASSERT_TRUE(editor.previewing());
        bool lateShown = false;
        QString lastClock;
        for (int i = 0; i < 3000 && editor.previewing(); ++i) {
            // Read before each tick, so once the run ends it holds the clock of the last tick.
            // Zero-padded mm:ss texts compare correctly as strings.
            lastClock = editor.board().text(QStringLiteral("Edit_shijian"));
            editor.tick();
            if (QLabel* late = editor.previewLabel(1)) lateShown = lateShown || !late->isHidden();
        }
        EXPECT_FALSE(editor.previewing());
        EXPECT_TRUE(lateShown);
        EXPECT_GE(lastClock, QStringLiteral("00:07"));
    }
}

TEST_F(TextEffectEditorTest, AStartNeverReachedRunsUntilStopped) {
    add(QStringLiteral("一"), 59, 59, 1);
    editor.button(QStringLiteral("全部预览"))->click();
    // 300 ticks is 12 seconds of clock, far short of 59:59, so the run keeps going.
    for (int i = 0; i < 300; ++i) editor.tick();
    EXPECT_TRUE(editor.previewing());
    // No effect has started, so this counter stays at 0.
    EXPECT_EQ(editor.board().text(QStringLiteral("Edit_jiance_zhuangtai_qidongleijia")), QStringLiteral("0"));
    editor.button(QStringLiteral("停止预览"))->click();
    EXPECT_FALSE(editor.previewing());
    // Stopping leaves the row waiting.
    EXPECT_EQ(editor.effects().cell(0, column::kState), kWaiting);
}

TEST_F(TextEffectEditorTest, SinglePreviewStepsOnlyTheSelectedRow) {
    add(QStringLiteral("一"), 0, 0, 1);
    add(QStringLiteral("二"), 0, 0, 1);
    // The effect just added is the selected one.
    EXPECT_EQ(editor.list()->selectedRowNumbers(), std::vector<int>{1});
    editor.list()->clearSelection();
    editor.button(QStringLiteral("单个预览"))->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("没有选中已添加的特效！")});
    select({1});
    editor.button(QStringLiteral("单个预览"))->click();
    ASSERT_TRUE(editor.previewing());
    for (int i = 0; i < 5; ++i) editor.tick();
    // Row 0 is also set for 00:00, but it stays hidden because only the selected row moves.
    EXPECT_TRUE(editor.previewLabel(0)->isHidden());
    EXPECT_FALSE(editor.previewLabel(1)->isHidden());
    // Within 400 ticks the selected label has crossed and the single run has ended by itself.
    for (int i = 0; i < 400 && editor.previewing(); ++i) editor.tick();
    EXPECT_FALSE(editor.previewing());
}

TEST_F(TextEffectEditorTest, RestartsWhenItLeavesDuringItsStartSecond) {
    // 200 pixels a tick, so one label crosses within a few ticks.
    editor.board().setText(QStringLiteral("Edit_wenzizhuangshi_num"), QStringLiteral("200"));
    add(QStringLiteral("一"), 0, 1, 1);
    add(QStringLiteral("二"), 0, 5, 3);  // starts later: keeps the run going
    editor.button(QStringLiteral("全部预览"))->click();
    tickTo(QStringLiteral("00:01"));
    QLabel* label = editor.previewLabel(0);
    const int w = label->width();
    // On its first tick the label's left edge is one step in from -w.
    EXPECT_EQ(label->x(), -w + 200);
    editor.tick();
    editor.tick();  // past 513: waiting again, left where it stopped
    EXPECT_EQ(label->x(), -w + 600);
    EXPECT_EQ(editor.effects().cell(0, column::kState), kWaiting);
    // Fewer than 25 ticks have passed since 00:01 began, so the start clock still matches and the
    // waiting row starts again from its first position.
    editor.tick();  // still 00:01: starts over
    EXPECT_EQ(label->x(), -w + 200);
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(editor.previewing());
    // Closing stops the run and hands every row over waiting.
    main.table(kEffectTable).addRow({"old"});
    // Closing stops the run first, so the rows handed over are no longer running.
    editor.closeCommand();
    editor.handOver();
    EXPECT_FALSE(editor.previewing());
    ASSERT_EQ(main.table(kEffectTable).count(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(main.table(kEffectTable).row(r), editor.effects().row(r));
        EXPECT_EQ(main.table(kEffectTable).cell(r, column::kState), kWaiting);
    }
}

// One effect set for 00:10 is shown at once, from its own start.
TEST_F(TextEffectEditorTest, SinglePreviewStartsAtTheEffectsTime) {
    add(QStringLiteral("早"), 0, 0, 1);
    add(QStringLiteral("晚"), 0, 10, 1);
    // The row added last is still selected, so the 00:10 row is the one played.
    editor.button(QStringLiteral("单个预览"))->click();
    ASSERT_TRUE(editor.previewing());
    editor.tick();
    EXPECT_EQ(editor.board().text(QStringLiteral("Edit_shijian")), QStringLiteral("00:10"));
    EXPECT_FALSE(editor.previewLabel(1)->isHidden());
    EXPECT_TRUE(editor.previewLabel(0)->isHidden());
}

}  // namespace kvm::effects

namespace kvm {

// The command "文字特效" of the main window: the editor opens, two effects
// are added, and closing leaves them in the main window's table.
TEST_F(MainWindowTest, TextEffectsCommandHandsTheEffectsToTheMainWindow) {
    start();
    ASSERT_TRUE(startedOk);
    MainWindow& w = *windows->main;
    ASSERT_TRUE(w.hasCommand(QString::fromUtf8(command::kTextEffects)));
    effects::TextEffectEditor* editor = nullptr;
    for (auto& f : windows->features)
        if (auto* e = dynamic_cast<effects::TextEffectEditor*>(f.get())) editor = e;
    ASSERT_NE(editor, nullptr);
    bool shown = false;
    // Runs inside runCommand's event loop while the editor is open: two texts are added, one empty
    // text is refused between them, a full preview is started, and then the editor is closed with
    // the return button.
    QTimer::singleShot(0, editor, [&] {
        shown = editor->isVisible();
        editor->textInput()->setText(QStringLiteral("一"));
        editor->button(QStringLiteral("添加特效"))->click();
        editor->textInput()->clear();
        editor->button(QStringLiteral("添加特效"))->click();  // refused: the message box says why
        editor->textInput()->setText(QStringLiteral("二"));
        editor->button(QStringLiteral("添加特效"))->click();
        editor->button(QStringLiteral("全部预览"))->click();
        editor->button(QStringLiteral("返     回"))->click();
    });
    ASSERT_TRUE(w.runCommand(QString::fromUtf8(command::kTextEffects)));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(editor->isVisible());
    // Only the refused add produced a message.
    EXPECT_EQ(messages, QStringList{QStringLiteral("没有输入文字内容！")});
    // Closing handed both rows over to the main window's ListView_Label table in the order they
    // were added.
    const Table& table = w.board().table(QStringLiteral("ListView_Label"));
    ASSERT_EQ(table.count(), 2);
    EXPECT_EQ(table.cell(1, 0), QStringLiteral("二"));
    // Although a full preview was running, the first row arrives with state "tingzhi".
    EXPECT_EQ(table.cell(0, 3), QStringLiteral("tingzhi"));
    // Waits because the count label may be updated only after the command returns.
    EXPECT_TRUE(test::waitUntil(
        [&] { return w.infoText(QStringLiteral("Label_youbian_wenzitexiao_2")) == QLatin1String("2"); }));
}

}  // namespace kvm

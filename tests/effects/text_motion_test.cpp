#include <functional>
#include <gtest/gtest.h>

#include "core/board.h"
#include "effects/text_effect_rows.h"
#include "effects/text_motion.h"

namespace kvm::effects {

namespace {

const QSize kLabel(40, 20);

// A one-row effect table with the catalogue's values for `motion`.
Table oneEffect(Motion motion, const QString& start = QStringLiteral("00:01")) {
    TextEffectInput in;
    in.text = QStringLiteral("字");
    in.minute = start.left(2).toInt();
    in.second = start.mid(3).toInt();
    in.effect = int(motion);
    in.font = QStringLiteral("黑体");
    in.size = 10;
    Table t;
    EXPECT_TRUE(addTextEffect(t, in, nullptr));
    return t;
}

// The editor's panel with a label of `label` size and the row's x_zhi/y_zhi.
MotionSpace panelSpace(const Table& t, QSizeF label = kLabel, int step = 3) {
    MotionSpace space;
    space.panel = QSizeF(kPreviewWidth, kPreviewHeight);
    space.label = label;
    space.fixed = QPointF(t.cell(0, column::kX).toInt(), t.cell(0, column::kY).toInt());
    space.step = step;
    return space;
}

// Steps row 0 with the clock at `clock` until it waits again; the number of
// steps, or -1 when it is still moving after `limit`.
int stepsToTheEnd(Table& t, const MotionSpace& space, QPointF* at, int limit = 5000) {
    int steps = 0;
    do {
        stepEffectRow(t, 0, QStringLiteral("00:01"), space, at);
        ++steps;
    } while (t.cell(0, column::kState) == kMoving && steps < limit);
    return t.cell(0, column::kState) == kMoving ? -1 : steps;
}

}  // namespace

TEST(TextMotion, CatalogueRowsCodesAndTheNamesOffered) {
    const std::vector<CatalogueRow> rows = motionCatalogue();
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < kMotionCount; ++i) {
        EXPECT_EQ(motionFromCode(rows[size_t(i)].code), Motion(i)) << i;
        EXPECT_EQ(motionCode(Motion(i)), rows[size_t(i)].code);
    }
    // The horizontal motions run along half the width as their row, the
    // vertical one along half the height as its column.
    EXPECT_EQ(rows[1].y, 256);
    EXPECT_EQ(rows[3].y, 256);
    EXPECT_EQ(rows[2].x, 144);
    EXPECT_EQ(rows[0].x + rows[0].y + rows[4].y + rows[6].x, 0);
    EXPECT_EQ(motionFromCode(QStringLiteral("zuoshang")), Motion::None);
    // Each name offered says where its motion comes from and goes to.
    EXPECT_EQ(offeredEffectNames(),
              (QStringList{"从左上向右下", "从左向右", "从上向下", "从右向左", "从左下到右上", "从右上到左下",
                           "从右下到左上"}));
}

// Each motion, step 3 on the editor's panel: where it starts, where it is
// after 1 and 10 steps, and which side it leaves by: every one of them
// ends once its label is out of sight, and stays where it stopped.
TEST(TextMotion, EveryMotionStartsOutsideCrossesAndEnds) {
    struct Case {
        Motion motion;
        QPointF start, after1, after10;
        const char* leaves;  // the side it leaves by
    } cases[] = {
        {Motion::DownRight, {-40, -20}, {-37, -18}, {-10, 0}, "bottom"},
        {Motion::LeftToRight, {-40, 256}, {-37, 256}, {-10, 256}, "right"},
        {Motion::TopToBottom, {144, -20}, {144, -17}, {144, 10}, "bottom"},
        {Motion::RightToLeft, {513, 256}, {510, 256}, {483, 256}, "left"},
        {Motion::UpRight, {-40, 289}, {-37, 286}, {-10, 259}, "top"},
        {Motion::DownLeft, {513, -20}, {510, -17}, {483, 10}, "bottom"},
        {Motion::UpLeft, {513, 289}, {510, 286}, {483, 259}, "top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(motionCode(c.motion).toStdString());
        Table t = oneEffect(c.motion);
        const MotionSpace space = panelSpace(t);
        EXPECT_EQ(motionStart(c.motion, space), c.start);
        QPointF at(7, 7);
        // Not its second yet: nothing happens.
        EffectStep s = stepEffectRow(t, 0, QStringLiteral("00:00"), space, &at);
        EXPECT_FALSE(s.started || s.moving);
        EXPECT_EQ(at, QPointF(7, 7));
        s = stepEffectRow(t, 0, QStringLiteral("00:01"), space, &at);
        EXPECT_TRUE(s.started && s.moving);
        EXPECT_EQ(at, c.after1);
        for (int i = 2; i <= 10; ++i) stepEffectRow(t, 0, QStringLiteral("00:01"), space, &at);
        EXPECT_EQ(at, c.after10);
        int steps = 10;
        while (t.cell(0, column::kState) == kMoving && steps < 2000) {
            s = stepEffectRow(t, 0, QStringLiteral("00:09"), space, &at);
            ++steps;
        }
        ASSERT_EQ(t.cell(0, column::kState), kWaiting) << "still moving after " << steps << " steps";
        EXPECT_TRUE(s.finished);
        const std::string side = c.leaves;
        const bool out = side == "right"    ? at.x() > 513
                         : side == "left"   ? at.x() + 40 < 0
                         : side == "bottom" ? at.y() > 289
                                            : at.y() + 20 < 0;
        EXPECT_TRUE(out) << "not past the " << side << " edge at " << at.x() << ", " << at.y();
        const QPointF stopped = at;
        s = stepEffectRow(t, 0, QStringLiteral("00:09"), space, &at);
        EXPECT_EQ(at, stopped);
        EXPECT_FALSE(s.finished || s.moving);
    }
}

// A caption on the low row (or the left column) is moved in so that all of
// it stays on the surface, however large it is.
TEST(TextMotion, TheRowAndTheColumnKeepTheWholeLabelInside) {
    struct Case {
        Motion motion;
        QSizeF label;
        QPointF start;
    } cases[] = {
        {Motion::LeftToRight, {40, 20}, {-40, 256}},    // fits: the catalogue's row
        {Motion::LeftToRight, {200, 60}, {-200, 229}},  // moved up to end at the lower edge
        {Motion::RightToLeft, {200, 60}, {513, 229}},
        {Motion::TopToBottom, {400, 60}, {113, -60}},   // moved left to end at the right edge
        {Motion::LeftToRight, {200, 400}, {-200, 0}},   // taller than the panel: from the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(motionCode(c.motion).toStdString());
        Table t = oneEffect(c.motion);
        const MotionSpace space = panelSpace(t, c.label);
        EXPECT_EQ(motionStart(c.motion, space), c.start);
        QPointF at;
        stepEffectRow(t, 0, QStringLiteral("00:01"), space, &at);
        for (int i = 0; i < 50; ++i) {
            stepEffectRow(t, 0, QStringLiteral("00:01"), space, &at);
            if (c.motion == Motion::TopToBottom) EXPECT_EQ(at.x(), c.start.x());
            else EXPECT_EQ(at.y(), c.start.y());
        }
    }
}

// The album frame is the editor's panel scaled to 1920 x 1080: places,
// sizes and the step scale alike, so a caption takes as many album frames to
// cross the frame as preview ticks to cross the panel.
TEST(TextMotion, TheFrameShowsTheMotionOfThePanelInTheSameTicks) {
    const QSizeF frame(1920, 1080);
    const QPointF scale(1920.0 / kPreviewWidth, 1080.0 / kPreviewHeight);
    for (int m = 0; m < kMotionCount; ++m) {
        const Motion motion = Motion(m);
        SCOPED_TRACE(motionCode(motion).toStdString());
        Table panelRow = oneEffect(motion);
        Table frameRow = oneEffect(motion);
        const MotionSpace panel = panelSpace(panelRow);
        MotionSpace big = panel;
        big.panel = frame;
        big.label = QSizeF(kLabel.width() * scale.x(), kLabel.height() * scale.y());
        big.fixed = QPointF(panel.fixed.x() * scale.x(), panel.fixed.y() * scale.y());
        big.scale = scale;
        QPointF small, large;
        const int ticks = stepsToTheEnd(panelRow, panel, &small);
        const int frames = stepsToTheEnd(frameRow, big, &large);
        ASSERT_GT(ticks, 0);
        EXPECT_EQ(frames, ticks);
        EXPECT_NEAR(large.x(), small.x() * scale.x(), 1e-6);
        EXPECT_NEAR(large.y(), small.y() * scale.y(), 1e-6);
    }
}

TEST(TextMotion, LeavingDuringTheStartSecondStartsAgain) {
    Table t = oneEffect(Motion::TopToBottom, QStringLiteral("00:05"));
    QPointF at;
    // 100 pixels a step: past the bottom in the fourth step, back at the
    // start in the fifth, the clock still showing 00:05.
    const MotionSpace space = panelSpace(t, kLabel, 100);
    int starts = 0;
    for (int tick = 0; tick < 6; ++tick) starts += stepEffectRow(t, 0, QStringLiteral("00:05"), space, &at).started;
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(t.cell(0, column::kState), kMoving);
}

TEST(TextMotion, UnknownCodeNeverStarts) {
    Table t = oneEffect(Motion::LeftToRight);
    t.setCell(0, column::kMotion, QStringLiteral("suiji"));
    QPointF at(1, 1);
    EXPECT_FALSE(stepEffectRow(t, 0, QStringLiteral("00:01"), panelSpace(t), &at).started);
    EXPECT_EQ(t.cell(0, column::kState), kWaiting);
    EXPECT_EQ(at, QPointF(1, 1));
}

TEST(TextMotion, PreviewClock) {
    const struct {
        long long ticks;
        const char* text;
    } cases[] = {{0, "00:00"}, {24, "00:00"}, {25, "00:01"}, {1499, "00:59"}, {1500, "01:00"},
                 {90000, "60:00"}, {91499, "60:59"}, {91500, "01:00"}};
    for (const auto& c : cases) EXPECT_EQ(previewClockText(c.ticks), QLatin1String(c.text)) << c.ticks;
}

TEST(TextEffectRows, AddChecksInOrderAndWritesEveryValue) {
    TextEffectInput in;
    Table t;
    QString problem;
    const struct {
        std::function<void(TextEffectInput&)> change;
        const char* message;
    } steps[] = {
        {[](TextEffectInput&) {}, "没有输入文字内容！"},
        {[](TextEffectInput& i) { i.text = QStringLiteral("你好"); }, "(文字出现时间)不能为空！"},
        {[](TextEffectInput& i) { i.minute = 1; }, "(文字出现时间)不能为空！"},
        {[](TextEffectInput& i) { i.second = 7; }, "(文字特效)不能为空！"},
        {[](TextEffectInput& i) { i.effect = 1; }, "(文字字体)不能为空！"},
        {[](TextEffectInput& i) { i.font = QStringLiteral("宋体"); }, "(文字大小)不能为空！"},
    };
    for (const auto& s : steps) {
        s.change(in);
        EXPECT_FALSE(addTextEffect(t, in, &problem));
        EXPECT_EQ(problem, QString::fromUtf8(s.message));
        EXPECT_EQ(t.count(), 0);
    }
    in.size = 24;
    in.italic = true;
    in.colourName = QStringLiteral("clRed");
    in.colourNumber = 255;
    ASSERT_TRUE(addTextEffect(t, in, &problem));
    EXPECT_EQ(t.row(0), (QStringList{"你好", "01:07", "暂无", "tingzhi", "congzuoxiangyou", "0", "256", "从左向右",
                                     "clRed", "宋体", "24", "0", "xieti", "0", "255"}));
    // The list shows the colour by its Chinese name; the table keeps clRed.
    Table list;
    rebuildVisibleList(t, list);
    EXPECT_EQ(list.row(0), (QStringList{"你好", "01:07", "从左向右", "红色", "宋体", "24", "无", "斜体", "无", "255"}));
    EXPECT_EQ(list.captions.size(), 9);
}

TEST(TextEffectRows, CopyMakesEveryRowWait) {
    Table from = oneEffect(Motion::UpLeft);
    from.addRow(from.row(0));
    from.setCell(1, column::kState, kMoving);
    from.setCell(1, column::kText, QStringLiteral("二"));
    Table to;
    to.addRow({"old"});
    copyEffects(from, to);
    ASSERT_EQ(to.count(), 2);
    EXPECT_EQ(to.cell(1, column::kText), QStringLiteral("二"));
    for (int r = 0; r < 2; ++r) EXPECT_EQ(to.cell(r, column::kState), kWaiting);
    EXPECT_EQ(to.captions.size(), column::kCount);
}

}  // namespace kvm::effects

#include <functional>
#include <gtest/gtest.h>

#include "core/board.h"
#include "effects/text_effect_rows.h"
#include "effects/text_motion.h"

namespace kvm::effects {

namespace {

const QSize kPanel(kPreviewWidth, kPreviewHeight);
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

QPoint fixedOf(const Table& t) {
    return {t.cell(0, column::kX).toInt(), t.cell(0, column::kY).toInt()};
}

}  // namespace

TEST(TextMotion, CatalogueRowsAndCodes) {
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
    EXPECT_EQ(offeredEffectNames().size(), kMotionCount);
    EXPECT_EQ(offeredEffectNames().at(1), QStringLiteral("从左下到右下"));
}

// Each motion: where it starts, where it is after 1 and 10 steps (step 3),
// and whether it ever stops by itself.
TEST(TextMotion, StartAndStepsOfEachMotion) {
    struct Case {
        Motion motion;
        QPoint start, after1, after10;
        bool stops;
    } cases[] = {
        {Motion::DownRight, {-40, -20}, {-37, -18}, {-10, 0}, true},
        {Motion::LeftToRight, {-40, 256}, {-37, 256}, {-10, 256}, true},
        {Motion::TopToBottom, {144, -20}, {144, -17}, {144, 10}, true},
        {Motion::RightToLeft, {513, 256}, {510, 256}, {483, 256}, false},
        {Motion::UpRight, {-40, 289}, {-37, 286}, {-10, 259}, true},
        {Motion::DownLeft, {513, -20}, {510, -17}, {483, 10}, true},
        {Motion::UpLeft, {513, 289}, {510, 286}, {483, 259}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(motionCode(c.motion).toStdString());
        Table t = oneEffect(c.motion);
        const QPoint fixed = fixedOf(t);
        EXPECT_EQ(motionStart(c.motion, kPanel, kLabel, fixed), c.start);
        QPoint at(7, 7);
        // Not its second yet: nothing happens.
        EffectStep s = stepEffectRow(t, 0, QStringLiteral("00:00"), kPanel, kLabel, 3, fixed, &at);
        EXPECT_FALSE(s.started || s.moving);
        EXPECT_EQ(at, QPoint(7, 7));
        s = stepEffectRow(t, 0, QStringLiteral("00:01"), kPanel, kLabel, 3, fixed, &at);
        EXPECT_TRUE(s.started && s.moving);
        EXPECT_EQ(at, c.after1);
        for (int i = 2; i <= 10; ++i) stepEffectRow(t, 0, QStringLiteral("00:01"), kPanel, kLabel, 3, fixed, &at);
        EXPECT_EQ(at, c.after10);
        // Run on, past the second: those that cross the right or bottom
        // edge stop where they crossed; the others move on for ever.
        int steps = 10;
        while (t.cell(0, column::kState) == kMoving && steps < 2000) {
            stepEffectRow(t, 0, QStringLiteral("00:09"), kPanel, kLabel, 3, fixed, &at);
            ++steps;
        }
        EXPECT_EQ(t.cell(0, column::kState) == kWaiting, c.stops) << steps;
        if (c.stops) {
            EXPECT_TRUE(at.x() > 513 || at.y() > 289);
            const QPoint stopped = at;
            stepEffectRow(t, 0, QStringLiteral("00:09"), kPanel, kLabel, 3, fixed, &at);
            EXPECT_EQ(at, stopped);
        }
    }
}

TEST(TextMotion, DiagonalFromTopLeftGoesDownTwoWhateverTheStep) {
    EXPECT_EQ(motionStep(Motion::DownRight, {0, 0}, 10, {}), QPoint(10, 2));
    EXPECT_EQ(motionStep(Motion::UpRight, {0, 0}, 10, {}), QPoint(10, -10));
    EXPECT_FALSE(motionLeftPanel({513, 289}, kPanel));
    EXPECT_TRUE(motionLeftPanel({514, 0}, kPanel));
    EXPECT_TRUE(motionLeftPanel({0, 290}, kPanel));
    EXPECT_FALSE(motionLeftPanel({-5000, -5000}, kPanel));
}

TEST(TextMotion, LeavingDuringTheStartSecondStartsAgain) {
    Table t = oneEffect(Motion::TopToBottom, QStringLiteral("00:05"));
    QPoint at;
    // 100 pixels a step: past the bottom in the fourth step, back at the
    // start in the fifth, the clock still showing 00:05.
    int starts = 0;
    for (int tick = 0; tick < 6; ++tick)
        starts += stepEffectRow(t, 0, QStringLiteral("00:05"), kPanel, kLabel, 100, fixedOf(t), &at).started;
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(t.cell(0, column::kState), kMoving);
}

TEST(TextMotion, UnknownCodeNeverStarts) {
    Table t = oneEffect(Motion::LeftToRight);
    t.setCell(0, column::kMotion, QStringLiteral("suiji"));
    QPoint at(1, 1);
    EXPECT_FALSE(stepEffectRow(t, 0, QStringLiteral("00:01"), kPanel, kLabel, 3, {}, &at).started);
    EXPECT_EQ(t.cell(0, column::kState), kWaiting);
    EXPECT_EQ(at, QPoint(1, 1));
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
    EXPECT_EQ(t.row(0), (QStringList{"你好", "01:07", "暂无", "tingzhi", "congzuoxiangyou", "0", "256", "从左下到右下",
                                     "clRed", "宋体", "24", "0", "xieti", "0", "255"}));
    Table list;
    rebuildVisibleList(t, list);
    EXPECT_EQ(list.row(0), (QStringList{"你好", "01:07", "从左下到右下", "clRed", "宋体", "24", "无", "斜体", "无", "255"}));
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

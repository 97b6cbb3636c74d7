#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace kvm {
class Table;
}

namespace kvm::effects {

// The seven straight-line motions of a text effect, in the order of the
// motion catalogue.
enum class Motion {
    None = -1,
    DownRight,    // "zuoshangxiangyouxia": from the top-left corner, 2 pixels down per step
    LeftToRight,  // "congzuoxiangyou": along the row y_zhi
    TopToBottom,  // "congshangxiangxia": along the column x_zhi
    RightToLeft,  // "congyouxiangzuo": along the row y_zhi
    UpRight,      // "zuoxiadaoyoushang": from the bottom-left corner
    DownLeft,     // "youshangdaozuoxia": from the top-right corner
    UpLeft,       // "youxiadaozuoshang": from the bottom-right corner
};
constexpr int kMotionCount = 7;

QString motionCode(Motion motion);
// Motion::None for a text that is not one of the seven codes.
Motion motionFromCode(const QString& code);

// Where a label of `label` size starts on a panel of `panel` size. `fixed`
// holds x_zhi and y_zhi: the column of the vertical motion and the row of
// the horizontal ones; the others ignore it.
QPoint motionStart(Motion motion, QSize panel, QSize label, QPoint fixed);
// The label's place after one step of `step` pixels.
QPoint motionStep(Motion motion, QPoint at, int step, QPoint fixed);
// Whether a label at `at` has gone past the panel's right or bottom edge.
// Only those two edges count, so the motions heading left or up never end
// by themselves.
bool motionLeftPanel(QPoint at, QSize panel);

// Run states of an effect row.
inline const QString kWaiting = QStringLiteral("tingzhi");
inline const QString kMoving = QStringLiteral("qidong");

// What one effect row did in one tick (preview) or frame (production).
struct EffectStep {
    bool started = false;  // placed at its start this time
    bool moving = false;   // in state "qidong" after the step
};

// Steps effect row `row` of a text-effect table once against the clock
// text: a waiting row whose start time equals the clock is placed at its
// start; a moving row moves one step and goes back to waiting once it has
// passed the right or bottom edge (it stays where it stopped). `at` is the
// label's place, read and written. `fixed` is x_zhi/y_zhi as the caller
// places them on its panel. A row with an unknown motion code never starts.
EffectStep stepEffectRow(Table& effects, int row, const QString& clock, QSize panel, QSize label, int step,
                         QPoint fixed, QPoint* at);

// The preview clock of tick n: n x 0.04 seconds, truncated; whole hours
// come off the minutes only above 60, so exactly 60 minutes read "60".
QString previewClockText(long long ticks);

}  // namespace kvm::effects

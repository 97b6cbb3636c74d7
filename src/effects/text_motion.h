#pragma once

#include <QPointF>
#include <QSizeF>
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

// Where a motion runs: the surface (the editor's panel or the album frame),
// the label, the row's x_zhi/y_zhi and the step. `scale` is how many surface
// pixels one pixel of the editor's 513 x 289 panel is, across and down: the
// step is taken in panel pixels and scaled like the places and sizes, so the
// frame shows the same motion as the panel, in the same album seconds.
struct MotionSpace {
    QSizeF panel;
    QSizeF label;
    QPointF fixed;  // x_zhi, y_zhi, in surface pixels
    int step = 3;
    QPointF scale{1.0, 1.0};
};

// The column of the vertical motion and the row of the horizontal ones, moved
// in so that the whole label stays on the surface (a large caption on the
// low row would lose its lower part otherwise).
QPointF fixedInside(const MotionSpace& space);
// Where the label starts: just outside the surface, on the side it comes from.
QPointF motionStart(Motion motion, const MotionSpace& space);
// The label's place after one step. The diagonal from the top-left goes
// 2 panel pixels down per step, whatever the step.
QPointF motionStep(Motion motion, QPointF at, const MotionSpace& space);
// Whether the label has left the surface on the side it is heading for, so
// that every motion ends once its caption is out of sight.
bool motionLeftPanel(Motion motion, QPointF at, const MotionSpace& space);

// Run states of an effect row.
inline const QString kWaiting = QStringLiteral("tingzhi");
inline const QString kMoving = QStringLiteral("qidong");

// What one effect row did in one tick (preview) or frame (production).
struct EffectStep {
    bool started = false;   // placed at its start this time
    bool moving = false;    // in state "qidong" after the step
    bool finished = false;  // left the surface this time
};

// Steps effect row `row` of a text-effect table once against the clock
// text: a waiting row whose start time equals the clock is placed at its
// start; a moving row moves one step and goes back to waiting once it has
// left the surface on the side it heads for (it stays where it stopped).
// `at` is the label's place, read and written. A row with an unknown motion
// code never starts.
EffectStep stepEffectRow(Table& effects, int row, const QString& clock, const MotionSpace& space, QPointF* at);

// The preview clock of tick n: n x 0.04 seconds, truncated; whole hours
// come off the minutes only above 60, so exactly 60 minutes read "60".
QString previewClockText(long long ticks);
// The first tick count whose clock reads `clock` ("mm:ss"); 0 for a text
// that is not one. A preview of one effect starts its clock there.
long long previewTicksAt(const QString& clock);

}  // namespace kvm::effects

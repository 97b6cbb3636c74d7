/*
 * Moves text-effect labels in straight lines across a surface, one step per tick or frame, and
 * converts between the preview clock's "mm:ss" text and its tick count at 25 ticks per second. A
 * row's motion code is turned into a Motion by its position in a fixed code list; motionStart
 * places the label just outside the surface, motionStep advances it, and motionLeftPanel decides
 * when it has gone out on the far side. stepEffectRow ties these together on a text-effect table,
 * switching the row's state cell between waiting and moving, and keeps the label's place in the
 * caller's QPointF between calls.
 */
#include "effects/text_motion.h"

#include <QStringList>
#include <algorithm>

#include "album/clock_text.h"
#include "core/board.h"
#include "effects/text_effect_rows.h"

namespace kvm::effects {

namespace {

// The codes are listed in the Motion enum's order, so a code's index is the enum value and the
// reverse.
const QStringList& codes() {
    static const QStringList all = {
        QStringLiteral("zuoshangxiangyouxia"), QStringLiteral("congzuoxiangyou"),
        QStringLiteral("congshangxiangxia"),   QStringLiteral("congyouxiangzuo"),
        QStringLiteral("zuoxiadaoyoushang"),   QStringLiteral("youshangdaozuoxia"),
        QStringLiteral("youxiadaozuoshang"),
    };
    return all;
}

}  // namespace

QString motionCode(Motion motion) {
    const int i = int(motion);
    // Motion::None (-1) and any value outside 0..6 give an empty string.
    return i >= 0 && i < kMotionCount ? codes().at(i) : QString();
}

Motion motionFromCode(const QString& code) {
    const int i = codes().indexOf(code);
    return i >= 0 ? Motion(i) : Motion::None;
}

QPointF fixedInside(const MotionSpace& space) {
    const auto inside = [](double place, double label, double panel) {
        // Clamps to [0, panel - label]; for example a 100-wide label at x 450 on a 513-wide panel
        // comes back to 413, and a label wider than the panel goes to 0.
        return std::max(0.0, std::min(place, panel - label));
    };
    return {inside(space.fixed.x(), space.label.width(), space.panel.width()),
            inside(space.fixed.y(), space.label.height(), space.panel.height())};
}

QPointF motionStart(Motion motion, const MotionSpace& space) {
    const double w = space.label.width(), h = space.label.height();
    const double pw = space.panel.width(), ph = space.panel.height();
    const QPointF fixed = fixedInside(space);
    switch (motion) {
    // Each start puts the label wholly off the surface: at x = -w its right edge sits on the left
    // border.
    case Motion::DownRight: return {-w, -h};
    case Motion::LeftToRight: return {-w, fixed.y()};
    case Motion::TopToBottom: return {fixed.x(), -h};
    case Motion::RightToLeft: return {pw, fixed.y()};
    case Motion::UpRight: return {-w, ph};
    case Motion::DownLeft: return {pw, -h};
    case Motion::UpLeft: return {pw, ph};
    case Motion::None: break;
    }
    return {0, 0};
}

QPointF motionStep(Motion motion, QPointF at, const MotionSpace& space) {
    const double x = at.x(), y = at.y();
    // The step is in editor panel pixels, so it is scaled per axis; step 3 with scale 1.5 moves
    // 4.5 surface pixels.
    const double across = space.step * space.scale.x(), down = space.step * space.scale.y();
    const QPointF fixed = fixedInside(space);
    switch (motion) {
    case Motion::DownRight: return {x + across, y + 2 * space.scale.y()};
    case Motion::LeftToRight: return {x + across, fixed.y()};
    case Motion::TopToBottom: return {fixed.x(), y + down};
    case Motion::RightToLeft: return {x - across, fixed.y()};
    case Motion::UpRight: return {x + across, y - down};
    case Motion::DownLeft: return {x - across, y + down};
    case Motion::UpLeft: return {x - across, y - down};
    case Motion::None: break;
    }
    return at;
}

bool motionLeftPanel(Motion motion, QPointF at, const MotionSpace& space) {
    // Scaled places are fractions: a label exactly on an edge must not
    // count as past it on the frame when it does not on the panel.
    constexpr double kSlack = 1e-6;
    // Each motion is only tested on the sides it heads for, because its start already lies outside
    // the opposite sides and would otherwise end it at once.
    const bool pastRight = at.x() > space.panel.width() + kSlack;
    const bool pastBottom = at.y() > space.panel.height() + kSlack;
    const bool pastLeft = at.x() + space.label.width() < -kSlack;
    const bool pastTop = at.y() + space.label.height() < -kSlack;
    switch (motion) {
    case Motion::DownRight: return pastRight || pastBottom;
    case Motion::LeftToRight: return pastRight;
    case Motion::TopToBottom: return pastBottom;
    case Motion::RightToLeft: return pastLeft;
    case Motion::UpRight: return pastRight || pastTop;
    case Motion::DownLeft: return pastLeft || pastBottom;
    case Motion::UpLeft: return pastLeft || pastTop;
    case Motion::None: break;
    }
    // A row with no known motion counts as gone, so it cannot keep moving.
    return true;
}

EffectStep stepEffectRow(Table& effects, int row, const QString& clock, const MotionSpace& space, QPointF* at) {
    EffectStep result;
    if (row < 0 || row >= effects.count()) return result;
    const Motion motion = motionFromCode(effects.cell(row, column::kMotion));
    if (motion == Motion::None) return result;
    // A row that starts here also takes its first step in the same call, so `at` must point to a
    // valid place whenever the row starts or moves.
    if (effects.cell(row, column::kStart) == clock && effects.cell(row, column::kState) == kWaiting) {
        *at = motionStart(motion, space);
        effects.setCell(row, column::kState, kMoving);
        result.started = true;
    }
    if (effects.cell(row, column::kState) == kMoving) {
        *at = motionStep(motion, *at, space);
        if (motionLeftPanel(motion, *at, space)) {
            effects.setCell(row, column::kState, kWaiting);
            result.finished = true;
        }
    }
    result.moving = effects.cell(row, column::kState) == kMoving;
    return result;
}

QString previewClockText(long long ticks) {
    // 25 ticks per second: 3050 ticks are 122 seconds, 2 minutes, so the text is "02:02".
    const long long seconds = ticks > 0 ? ticks / 25 : 0;
    long long minutes = seconds / 60;
    while (minutes > 60) minutes -= 60;  // the hours are not shown
    return audio::twoDigits(minutes) + QLatin1Char(':') + audio::twoDigits(seconds % 60);
}

long long previewTicksAt(const QString& clock) {
    const QStringList parts = clock.split(QLatin1Char(':'));
    if (parts.size() != 2) return 0;
    bool minutesOk = false, secondsOk = false;
    const int minutes = parts[0].toInt(&minutesOk);
    const int seconds = parts[1].toInt(&secondsOk);
    if (!minutesOk || !secondsOk || minutes < 0 || seconds < 0 || seconds > 59) return 0;
    // Minutes above 59 are accepted, so "90:00" gives 135000; "01:30" gives 2250, which
    // previewClockText turns back into "01:30".
    return (minutes * 60LL + seconds) * 25;
}

}  // namespace kvm::effects

#include "effects/text_motion.h"

#include <QStringList>

#include "album/clock_text.h"
#include "core/board.h"
#include "effects/text_effect_rows.h"

namespace kvm::effects {

namespace {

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
    return i >= 0 && i < kMotionCount ? codes().at(i) : QString();
}

Motion motionFromCode(const QString& code) {
    const int i = codes().indexOf(code);
    return i >= 0 ? Motion(i) : Motion::None;
}

QPoint motionStart(Motion motion, QSize panel, QSize label, QPoint fixed) {
    const int w = label.width(), h = label.height();
    switch (motion) {
    case Motion::DownRight: return {-w, -h};
    case Motion::LeftToRight: return {-w, fixed.y()};
    case Motion::TopToBottom: return {fixed.x(), -h};
    case Motion::RightToLeft: return {panel.width(), fixed.y()};
    case Motion::UpRight: return {-w, panel.height()};
    case Motion::DownLeft: return {panel.width(), -h};
    case Motion::UpLeft: return {panel.width(), panel.height()};
    case Motion::None: break;
    }
    return {0, 0};
}

QPoint motionStep(Motion motion, QPoint at, int step, QPoint fixed) {
    const int x = at.x(), y = at.y();
    switch (motion) {
    // The diagonal from the top-left goes down 2 pixels whatever the step.
    case Motion::DownRight: return {x + step, y + 2};
    case Motion::LeftToRight: return {x + step, fixed.y()};
    case Motion::TopToBottom: return {fixed.x(), y + step};
    case Motion::RightToLeft: return {x - step, fixed.y()};
    case Motion::UpRight: return {x + step, y - step};
    case Motion::DownLeft: return {x - step, y + step};
    case Motion::UpLeft: return {x - step, y - step};
    case Motion::None: break;
    }
    return at;
}

bool motionLeftPanel(QPoint at, QSize panel) { return at.x() > panel.width() || at.y() > panel.height(); }

EffectStep stepEffectRow(Table& effects, int row, const QString& clock, QSize panel, QSize label, int step,
                         QPoint fixed, QPoint* at) {
    EffectStep result;
    if (row < 0 || row >= effects.count()) return result;
    const Motion motion = motionFromCode(effects.cell(row, column::kMotion));
    if (motion == Motion::None) return result;
    if (effects.cell(row, column::kStart) == clock && effects.cell(row, column::kState) == kWaiting) {
        *at = motionStart(motion, panel, label, fixed);
        effects.setCell(row, column::kState, kMoving);
        result.started = true;
    }
    if (effects.cell(row, column::kState) == kMoving) {
        *at = motionStep(motion, *at, step, fixed);
        if (motionLeftPanel(*at, panel)) effects.setCell(row, column::kState, kWaiting);
    }
    result.moving = effects.cell(row, column::kState) == kMoving;
    return result;
}

QString previewClockText(long long ticks) {
    const long long seconds = ticks > 0 ? ticks / 25 : 0;
    long long minutes = seconds / 60;
    while (minutes > 60) minutes -= 60;  // the hours are not shown
    return audio::twoDigits(minutes) + QLatin1Char(':') + audio::twoDigits(seconds % 60);
}

}  // namespace kvm::effects

/*
 * Formats the production window's progress texts: the frames made out of the budget, an estimate
 * of the time left, and the current template.
 */
#include "production/progress_text.h"

#include <algorithm>

namespace kvm {

QString renderedFramesText(int done, int total) {
    // Both values are clamped: (120, 100) shows "100 / 100", and a negative total shows as 0.
    return QStringLiteral("%1 / %2").arg(std::clamp(done, 0, std::max(total, 0))).arg(std::max(total, 0));
}

QString timeLeftText(int done, int total, long long elapsedMs) {
    // Until at least one frame has been timed, a placeholder is shown instead of an estimate.
    if (done <= 0 || elapsedMs <= 0 || total <= 0) return QStringLiteral("剩余时间：计算中");
    const long long left = std::max(0, total - done);
    // Round up: "0 秒" only when nothing is left.
    const long long seconds = (elapsedMs * left + 1000LL * done - 1) / (1000LL * done);
    if (seconds >= 3600)
        return QStringLiteral("剩余时间：%1 小时 %2 分").arg(seconds / 3600).arg(seconds / 60 % 60);
    if (seconds >= 60) return QStringLiteral("剩余时间：%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("剩余时间：%1 秒").arg(seconds);
}

QString templateProgressText(int number, int count) {
    // With no templates the label is empty.
    if (count <= 0) return QString();
    return QStringLiteral("当前模板：%1 / %2").arg(number).arg(count);
}

}  // namespace kvm

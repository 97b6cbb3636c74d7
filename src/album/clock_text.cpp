#include "album/clock_text.h"

namespace kvm::audio {

QString twoDigits(long long value) {
    return value >= 0 && value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

QString clockText(long long frames) {
    // frames / 25 is the truncated product frames x 0.04, kept in integers.
    const long long seconds = frames > 0 ? frames / kFramesPerSecond : 0;
    return twoDigits(seconds / 60 % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

}  // namespace kvm::audio

#include "production/disc_standard.h"

namespace kvm {

namespace {

constexpr long long kDvdBytes = 4700000000LL;
// An 80-minute CD: 360,000 sectors; a VCD or SVCD sector carries 2324 bytes
// of the stream (Mode 2 Form 2).
constexpr long long kCdSectors = 80LL * 60 * 75;
constexpr long long kCdSectorPayload = 2324;
// The CD's own tracks and gaps besides the stream (ISO track, pregaps).
constexpr long long kCdReservedSectors = 1000;

QString minutesText(long long seconds) {
    return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::optional<QSize> discStandardSize(const QString& kind, const QString& tvSystem) {
    const bool pal = tvSystem == QLatin1String("PAL");
    if (!pal && tvSystem != QLatin1String("NTSC")) return std::nullopt;
    if (kind == QLatin1String("VCD")) return QSize(352, pal ? 288 : 240);
    if (kind == QLatin1String("SVCD")) return QSize(480, pal ? 576 : 480);
    if (kind == QLatin1String("DVD")) return QSize(720, pal ? 576 : 480);
    return std::nullopt;
}

bool isDiscStandardSize(const QString& kind, const QString& tvSystem, QSize size) {
    const std::optional<QSize> standard = discStandardSize(kind, tvSystem);
    return standard && *standard == size;
}

int discCapacitySeconds(const QString& kind) {
    // VCD packs fill the sectors at a constant 75 a second. SVCD and DVD
    // streams vary: their mean rate (video, sound and packing) is taken
    // with a tenth to spare, as a picture rich in detail runs above it.
    if (kind == QLatin1String("VCD")) return int((kCdSectors - kCdReservedSectors) / 75);
    if (kind == QLatin1String("SVCD"))
        return int((kCdSectors - kCdReservedSectors) * kCdSectorPayload * 8 / ((2040000LL + 224000) * 11 / 10));
    if (kind == QLatin1String("DVD")) return int(kDvdBytes * 8 / ((6000000LL + 192000) * 11 / 10));
    return 0;
}

long long discCapacityBytes(const QString& kind) {
    if (kind == QLatin1String("DVD")) return kDvdBytes;
    if (kind == QLatin1String("VCD") || kind == QLatin1String("SVCD")) return kCdSectors * 2352;
    return 0;
}

QString discTooLongMessage(const QString& kind, long long albumFrames) {
    const int capacity = discCapacitySeconds(kind);
    const long long seconds = (albumFrames + 24) / 25;
    if (capacity <= 0 || seconds <= capacity) return QString();
    return QStringLiteral("相册时长 %1，一张%2光盘最多能放 %3。\n请减少相片，或选择“电脑播放”的尺寸。")
        .arg(minutesText(seconds), kind, minutesText(capacity));
}

}  // namespace kvm

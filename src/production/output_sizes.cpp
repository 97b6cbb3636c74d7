/*
 * Builds the size lists the size dialog offers. The one-argument outputSizesFor gives a kind's
 * computer-playback sizes and their default. The three-argument overload drops the sizes above the
 * quality's frame format, puts a disc kind's standard size first, and records whether anything was
 * left out; qualityCapNote turns that record into the explanatory line. The text helpers format
 * the sizes for the list items.
 */
#include "production/output_sizes.h"

#include "production/conversion_run.h"
#include "production/disc_standard.h"

namespace kvm {

OutputSizes outputSizesFor(const QString& kind) {
    // The sizes phones, TVs and video sites play as they are: 480p, 720p, 1080p.
    if (kind == QLatin1String("MP4")) return OutputSizes{{QSize(854, 480), QSize(1280, 720), QSize(1920, 1080)}, 2};
    // The arrays pair by index. VCD takes the first five sizes, up to 1280 × 720, and defaults to
    // index 4, which is 1280 × 720; other kinds take all eight and default to 1920 × 1080.
    const int widths[] = {320, 464, 640, 800, 1280, 1440, 1600, 1920};
    const int heights[] = {176, 256, 368, 480, 720, 816, 896, 1080};
    const bool vcd = kind == QLatin1String("VCD");
    OutputSizes s;
    const int count = vcd ? 5 : 8;
    for (int i = 0; i < count; ++i) s.sizes.emplace_back(widths[i], heights[i]);
    s.defaultIndex = vcd ? 4 : count - 1;
    return s;
}

QualitySizes outputSizesFor(const QString& kind, const QString& quality, const QString& tvSystem) {
    const OutputSizes all = outputSizesFor(kind);
    // When frameFormatFor gives no value, the cap stays invalid and no size is filtered out.
    QualitySizes q{{}, frameFormatFor(quality, kind).value_or(QSize()), false};
    const std::optional<QSize> disc = discStandardSize(kind, tvSystem);
    if (disc) {
        q.sizes.sizes.push_back(*disc);
        q.discFirst = true;
    }
    // The default is matched by value, so it survives only if it fits under the cap. With DVD
    // capped at 1280 × 720, both 1920 × 1080 and 1440 × 816 are dropped, and the default falls to
    // the last size kept, 1280 × 720.
    const QSize wanted = all.sizes[static_cast<size_t>(all.defaultIndex)];
    bool wantedKept = false;
    for (const QSize& size : all.sizes) {
        if (q.cap.isValid() && (size.width() > q.cap.width() || size.height() > q.cap.height())) {
            q.limited = true;
            continue;
        }
        if (size == wanted) {
            q.sizes.defaultIndex = static_cast<int>(q.sizes.sizes.size());
            wantedKept = true;
        }
        q.sizes.sizes.push_back(size);
    }
    if (!wantedKept) q.sizes.defaultIndex = static_cast<int>(q.sizes.sizes.size()) - 1;
    // When a disc size exists, index 0 replaces whatever default was chosen.
    if (disc) q.sizes.defaultIndex = 0;
    return q;
}

QString qualityCapNote(const QualitySizes& sizes, const QString& quality) {
    if (!sizes.limited) return {};
    const bool normal = quality == QLatin1String("yiban_huazhi");
    QString note = (normal ? QStringLiteral("一般画质") : QStringLiteral("高清画质")) + QStringLiteral("最大输出 ") +
                   outputSizeText(sizes.cap);
    if (normal) note += QStringLiteral("，更大的尺寸请在“其它设置”中选择高清画质");
    return note;
}

QString outputSizeText(QSize size) { return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()); }

QString outputSizeItemText(const QString& kind, QSize size, bool disc) {
    // Only the disc kinds offer sizes for two purposes.
    if (!discStandardSize(kind, QStringLiteral("PAL"))) return outputSizeText(size);
    return outputSizeText(size) + (disc ? QStringLiteral(" %1光盘").arg(kind) : QStringLiteral(" 电脑播放"));
}

QStringList imageSequenceFormats() {
    return {QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("TGA"), QStringLiteral("PCX")};
}

}  // namespace kvm

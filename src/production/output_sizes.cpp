#include "production/output_sizes.h"

namespace kvm {

OutputSizes outputSizesFor(const QString& kind) {
    const int widths[] = {320, 464, 640, 800, 1280, 1440, 1600, 1920};
    const int heights[] = {176, 256, 368, 480, 720, 816, 896, 1080};
    const bool vcd = kind == QLatin1String("VCD");
    OutputSizes s;
    const int count = vcd ? 5 : 8;
    for (int i = 0; i < count; ++i) s.sizes.emplace_back(widths[i], heights[i]);
    s.defaultIndex = vcd ? 4 : count - 1;
    return s;
}

QString outputSizeText(QSize size) { return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()); }

QStringList imageSequenceFormats() {
    return {QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("TGA"), QStringLiteral("PCX")};
}

}  // namespace kvm

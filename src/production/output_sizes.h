#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvm {

// The output sizes offered for a kind ("VCD", "SVCD", "DVD", "AVI", "MP4",
// "XLTP") and which one is chosen unless the user picks another.
struct OutputSizes {
    std::vector<QSize> sizes;
    int defaultIndex = 0;
};
OutputSizes outputSizesFor(const QString& kind);

// The sizes of a kind that a picture quality ("yiban_huazhi",
// "gaoqing_huazhi") really gives. The encoder never makes a picture larger
// than the quality's frame format (normal quality stops at 1280 x 720), so
// the sizes above it are left out rather than offered and quietly shrunk; the
// default is the kind's default, else the largest size left.
struct QualitySizes {
    OutputSizes sizes;
    QSize cap;     // the largest size the quality gives; invalid when it sets none
    bool limited;  // the cap left out some of the kind's sizes
};
QualitySizes outputSizesFor(const QString& kind, const QString& quality);

// The line beside the size list that says why the larger sizes are missing,
// for example "一般画质最大输出 1280 × 720，更大的尺寸请在“其它设置”中选择高清画质";
// empty when nothing was left out.
QString qualityCapNote(const QualitySizes& sizes, const QString& quality);

// Item text of a size in the list: width + " × " + height.
QString outputSizeText(QSize size);

// Picture formats of image sequences.
QStringList imageSequenceFormats();

}  // namespace kvm

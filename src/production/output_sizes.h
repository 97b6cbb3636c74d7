#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvm {

// The video-file sizes of a kind ("VCD", "SVCD", "DVD", "AVI", "MP4",
// "XLTP"), for playing on a computer, and which one is the kind's default
// among them.
struct OutputSizes {
    std::vector<QSize> sizes;
    int defaultIndex = 0;
};
OutputSizes outputSizesFor(const QString& kind);

// The sizes the size dialog offers for a kind at a picture quality
// ("yiban_huazhi", "gaoqing_huazhi") and TV system ("PAL", "NTSC"). A disc
// kind offers its disc standard's size first, and by default: the one a
// disc player plays. The video-file sizes follow; of them, the encoder
// never makes a picture larger than the quality's frame format (normal
// quality stops at 1280 x 720), so the sizes above it are left out rather
// than offered and quietly shrunk; without a disc size the default is the
// kind's default, else the largest size left.
struct QualitySizes {
    OutputSizes sizes;
    QSize cap;     // the largest size the quality gives; invalid when it sets none
    bool limited;  // the cap left out some of the kind's sizes
    bool discFirst = false;  // sizes[0] is the disc standard's size
};
QualitySizes outputSizesFor(const QString& kind, const QString& quality, const QString& tvSystem);

// The line beside the size list that says why the larger sizes are missing,
// for example "一般画质最大输出 1280 × 720，更大的尺寸请在“其它设置”中选择高清画质";
// empty when nothing was left out.
QString qualityCapNote(const QualitySizes& sizes, const QString& quality);

// A size as text: width + " × " + height.
QString outputSizeText(QSize size);
// Item text of an offered size: for the disc kinds the size and what it is
// for, "720 × 576 DVD光盘" or "1920 × 1080 电脑播放"; else the size alone.
QString outputSizeItemText(const QString& kind, QSize size, bool disc);

// Picture formats of image sequences.
QStringList imageSequenceFormats();

}  // namespace kvm

#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvm {

// The output sizes offered for a kind ("VCD", "SVCD", "DVD", "AVI", "XLTP")
// and which one is chosen unless the user picks another.
struct OutputSizes {
    std::vector<QSize> sizes;
    int defaultIndex = 0;
};
OutputSizes outputSizesFor(const QString& kind);

// Item text of a size in the list: width + " × " + height.
QString outputSizeText(QSize size);

// Picture formats of image sequences.
QStringList imageSequenceFormats();

}  // namespace kvm

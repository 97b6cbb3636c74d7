#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace kvm::test {

enum class JpegKind { Baseline, Progressive, Grayscale, Cmyk };

// A JPEG of the given size: left half `left`, right half `right` colour, so
// orientation mistakes show. `exifOrientation` > 1 adds an EXIF block.
QByteArray makeJpeg(QSize size, JpegKind kind = JpegKind::Baseline, int exifOrientation = 1,
                    QColor left = QColor(200, 40, 40), QColor right = QColor(40, 40, 200));
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace kvm::test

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
// `jpeg` with an EXIF block whose first IFD offset is `ifdOffset` (the
// orientation entry, 6, sits at offset 8 either way).
QByteArray withExifIfdOffset(const QByteArray& jpeg, quint32 ifdOffset);
// `jpeg` with its frame header changed to declare `width` x `height`.
QByteArray withDeclaredSize(const QByteArray& jpeg, int width, int height);
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace kvm::test

// JPEG header, EXIF orientation and, for small pictures, the upright decode
// at a scale the input picks.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "photos/jpeg_photo.h"

using namespace kvm::photos;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const QSize atLeast(data[0], data[1]);
    const QByteArray jpeg(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const int orientation = exifOrientation(jpeg);
    if (orientation < 1 || orientation > 8) abort();
    PhotoHeader header;
    QString error;
    if (!readJpegHeader(jpeg, &header, &error)) {
        if (error.isEmpty()) abort();
        return 0;
    }
    if (header.stored.width() > kMaxPhotoSide || header.stored.height() > kMaxPhotoSide) abort();
    if (header.orientation != orientation) abort();
    // Decoding is only worth its time on pictures small enough to run often.
    if (qint64(header.stored.width()) * header.stored.height() > 512 * 512) return 0;
    const QImage image = decodeJpeg(jpeg, header, atLeast, &error);
    if (!image.isNull() && header.upright.width() >= atLeast.width() && header.upright.height() >= atLeast.height() &&
        (image.width() < atLeast.width() || image.height() < atLeast.height()))
        abort();
    return 0;
}

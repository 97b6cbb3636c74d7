/*
 * Reads JPEG photos for import and writes working JPEGs. readFileBytes loads a file within a size
 * limit, readJpegHeader checks the declared size and shape against the limits and records the EXIF
 * orientation and colour space, and decodeJpeg turns the bytes into an upright RGB32 picture no
 * larger than needed. The orientation is found by walking the JPEG markers to the APP1 EXIF block
 * and reading its first TIFF directory. libjpeg-turbo decodes and encodes, with Qt's reader used
 * for CMYK data. The header given to decodeJpeg must come from the same bytes, since the decode
 * size is derived from its stored size.
 */
#include "photos/jpeg_photo.h"
#include "core/native_path.h"

#include <QFileInfo>
#include <algorithm>

#include <QDebug>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <turbojpeg.h>

namespace kvm::photos {

namespace {

// Values are read in the TIFF block's own byte order: "II" means little-endian, "MM" big-endian.
quint16 read16(const uchar* p, bool little) { return little ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]); }
quint32 read32(const uchar* p, bool little) {
    return little ? quint32(p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24)
                  : quint32(quint32(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// Looks only at the first image directory and answers 1 whenever a bound does not hold, so damaged
// EXIF never stops an import.
int orientationFromTiff(const uchar* tiff, size_t size) {
    if (size < 8) return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    // Compared in size_t: an offset near 4 GiB must not wrap past the check.
    const size_t ifd = read32(tiff + 4, little);
    // Only the two-byte entry count must fit here; each 12-byte entry is bounds-checked on its own
    // in the loop.
    if (ifd > size - 2) return 1;
    const quint16 count = read16(tiff + ifd, little);
    for (quint16 i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + size_t(i) * 12;
        if (entry + 12 > size) return 1;
        // Tag 0x0112 is the EXIF orientation; its short value sits 8 bytes into the entry, and
        // values outside 1..8 are treated as 1.
        if (read16(tiff + entry, little) == 0x0112) {
            const int value = read16(tiff + entry + 8, little);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

// Orientations 5 to 8 include a quarter turn, so width and height trade places.
bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Applies the mirror or turn for each EXIF value to bring the stored pixels upright; 1 and any
// unknown value return the image unchanged.
QImage upright(QImage image, int orientation) {
    QTransform t;
    switch (orientation) {
        case 2: return image.mirrored(true, false);
        case 3: return image.mirrored(true, true);
        case 4: return image.mirrored(false, true);
        case 5: t.rotate(90); return image.transformed(t).mirrored(true, false);
        case 6: t.rotate(90); return image.transformed(t);
        case 7: t.rotate(270); return image.transformed(t).mirrored(true, false);
        case 8: t.rotate(270); return image.transformed(t);
        default: return image;
    }
}

// Owns a decompress handle for one call and frees it on every return path; callers still check for
// a null handle.
struct Tj {
    tjhandle h = tjInitDecompress();
    ~Tj() {
        if (h) tjDestroy(h);
    }
};

}  // namespace

int exifOrientation(const QByteArray& jpeg) {
    const auto* d = reinterpret_cast<const uchar*>(jpeg.constData());
    const size_t n = static_cast<size_t>(jpeg.size());
    // Data that does not start with the FF D8 start marker is treated as having no orientation.
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
    size_t pos = 2;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF) return 1;
        const uchar marker = d[pos + 1];
        if (marker == 0xD9 || marker == 0xDA) return 1;  // image data starts: no EXIF before it
        // The segment length is big-endian and counts its own two bytes, so the next marker sits
        // at pos + 2 + length.
        const size_t length = read16(d + pos + 2, false);
        if (length < 2 || pos + 2 + length > n) return 1;
        // The TIFF block follows the 2-byte length and the 6-byte "Exif\0\0" header, so it starts
        // at pos + 10 and is length - 8 bytes long.
        if (marker == 0xE1 && length >= 8 && memcmp(d + pos + 4, "Exif\0\0", 6) == 0)
            return orientationFromTiff(d + pos + 10, length - 8);
        pos += 2 + length;
    }
    return 1;
}

bool readJpegHeader(const QByteArray& jpeg, PhotoHeader* header, QString* error) {
    Tj tj;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (!tj.h || tjDecompressHeader3(tj.h, reinterpret_cast<const uchar*>(jpeg.constData()),
                                     static_cast<unsigned long>(jpeg.size()), &w, &h, &subsamp, &colorspace) != 0 ||
        w <= 0 || h <= 0) {
        if (error) *error = QStringLiteral("不是可以读取的JPG相片");
        return false;
    }
    // The area is multiplied in 64 bits, since two sides of 30000 would overflow int.
    if (w > kMaxPhotoSide || h > kMaxPhotoSide || qint64(w) * h > kMaxPhotoPixels) {
        qWarning().noquote() << "JPEG declares" << w << "x" << h << "pixels, above the import limit";
        if (error)
            *error = QStringLiteral("相片太大（%1 × %2 像素），超过一亿像素或边长超过 %3 像素的相片无法导入")
                         .arg(w)
                         .arg(h)
                         .arg(kMaxPhotoSide);
        return false;
    }
    // Integer division: 4000 x 200 gives 20 and is refused, 3999 x 200 gives 19 and passes; min is
    // at least 1 because both sides were checked positive.
    if (std::max(w, h) / std::min(w, h) >= kMaxPhotoAspect) {
        if (error)
            *error = QStringLiteral("相片太窄（%1 × %2 像素），长边超过短边 %3 倍的相片无法放进模板")
                         .arg(w)
                         .arg(h)
                         .arg(kMaxPhotoAspect);
        return false;
    }
    header->stored = QSize(w, h);
    header->orientation = exifOrientation(jpeg);
    header->upright = swapsSides(header->orientation) ? QSize(h, w) : QSize(w, h);
    header->cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    return true;
}

QImage decodeJpeg(const QByteArray& jpeg, const PhotoHeader& header, QSize atLeast, QString* error, QString* detail) {
    auto told = [detail](const char* what, const QString& words) {
        if (detail) *detail = words;
        else qWarning().noquote() << what << words;
    };
    // atLeast is in upright pixels but the DCT scales apply to stored pixels, so for turned
    // orientations the wanted size is transposed first.
    const QSize want = swapsSides(header.orientation) ? atLeast.transposed() : atLeast;
    if (header.cmyk) {
        // The fast decoder gives no RGB for CMYK data; Qt's reader converts it.
        QBuffer buffer(const_cast<QByteArray*>(&jpeg));
        QImageReader reader(&buffer, "jpeg");
        // Off because upright() applies the header's orientation afterwards; letting the reader
        // turn the picture as well would turn it twice.
        reader.setAutoTransform(false);
        QImage img = reader.read();
        if (img.isNull()) {
            told("CMYK JPEG:", reader.errorString());
            if (error) *error = QStringLiteral("相片数据已损坏");
            return {};
        }
        return upright(img.convertToFormat(QImage::Format_RGB32), header.orientation);
    }
    Tj tj;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    // Starts at full size and keeps a scale only if it meets the wanted size with fewer pixels
    // than the best so far. Example: stored 4000 x 3000 wanting 1000 x 750: 1/4 gives 1000 x 750
    // and is kept, 1/8 gives 500 x 375 and is too small.
    int bestW = header.stored.width(), bestH = header.stored.height();
    for (int i = 0; i < count; ++i) {
        const int sw = TJSCALED(header.stored.width(), factors[i]);
        const int sh = TJSCALED(header.stored.height(), factors[i]);
        if (sw >= want.width() && sh >= want.height() && qint64(sw) * sh < qint64(bestW) * bestH) {
            bestW = sw;
            bestH = sh;
        }
    }
    QImage img(bestW, bestH, QImage::Format_RGB32);
    // A null img means the allocation failed; the decoder then writes straight into the QImage's
    // rows, using bytesPerLine as the row pitch.
    if (img.isNull() || !tj.h ||
        tjDecompress2(tj.h, reinterpret_cast<const uchar*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()),
                      img.bits(), bestW, static_cast<int>(img.bytesPerLine()), bestH, TJPF_BGRA,
                      TJFLAG_STOPONWARNING | TJFLAG_FASTUPSAMPLE) != 0) {
        told("JPEG:", QString::fromLocal8Bit(tjGetErrorStr2(tj.h)));
        if (error) *error = QStringLiteral("相片数据已损坏");
        return {};
    }
    return upright(img, header.orientation);
}

QByteArray encodeJpeg(const QImage& picture, int quality) {
    // ARGB32 is passed unconverted, since TJPF_BGRX ignores the fourth byte; every other format is
    // converted to RGB32 first.
    const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return {};
    tjhandle h = tjInitCompress();
    if (!h) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    QByteArray bytes;
    if (tjCompress2(h, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()), rgb.height(), TJPF_BGRX,
                    &out, &size, TJSAMP_420, quality, TJFLAG_FASTDCT) == 0)
        bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    else
        qWarning().noquote() << "JPEG encoding:" << QString::fromLocal8Bit(tjGetErrorStr2(h));
    // The compressor allocates the output buffer itself, so it is released here whether or not
    // compression succeeded.
    tjFree(out);
    tjDestroy(h);
    return bytes;
}

bool readFileBytes(const QString& path, QByteArray* bytes, QString* error) {
    // Checked before opening: opening a pipe waits for a writer that may never come.
    const NativeFileInfo info = nativeFileInfo(path);
    if (info.exists && !info.isFile) {
        if (error) *error = QStringLiteral("不是普通文件，无法作为相片读取");
        return false;
    }
    if (info.size > kMaxPhotoFileBytes) {
        if (error)
            *error = QStringLiteral("文件太大（%1 MB），超过 %2 MB 的相片文件无法导入")
                         .arg(info.size / (1024 * 1024))
                         .arg(kMaxPhotoFileBytes / (1024 * 1024));
        return false;
    }
    QFile f;
    if (!openNativeForReading(f, path)) {
        if (error) *error = QStringLiteral("无法读取文件");
        return false;
    }
    // A file that grows while it is read stops at the limit all the same.
    *bytes = f.read(kMaxPhotoFileBytes + 1);
    // Asking for one byte past the limit tells a file exactly at the limit from one that has grown
    // beyond it.
    if (bytes->size() > kMaxPhotoFileBytes) {
        bytes->clear();
        if (error) *error = QStringLiteral("文件太大，超过 %1 MB 的相片文件无法导入").arg(kMaxPhotoFileBytes / (1024 * 1024));
        return false;
    }
    return true;
}

}  // namespace kvm::photos

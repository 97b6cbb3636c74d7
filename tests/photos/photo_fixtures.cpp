/*
 * Builds test JPEGs whose two halves have different colours, in several encodings, and can splice
 * in an EXIF orientation block or rewrite the declared frame size. Import tests use these to cover
 * odd and damaged photos. writeFile creates any missing parent folders before writing.
 */
#include "photos/photo_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <turbojpeg.h>

namespace kvm::test {

namespace {

// Builds a little-endian TIFF with one IFD entry and wraps it in an APP1 segment. The 26-byte TIFF
// plus the 6-byte header make 32 payload bytes, and the length field counts its own two bytes, so
// it is 34. The entry itself stays at offset 8 whatever ifdOffset declares.
QByteArray exifBlock(int orientation, quint32 ifdOffset = 8) {
    QByteArray tiff("II*\0", 4);
    for (int i = 0; i < 4; ++i) tiff += char((ifdOffset >> (8 * i)) & 0xff);
    tiff += QByteArray("\x01\0", 2);                          // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);        // orientation, SHORT, count 1
    tiff += char(orientation);
    tiff += QByteArray("\0\0\0", 3);
    tiff += QByteArray("\0\0\0\0", 4);                        // no next IFD
    QByteArray app1("Exif\0\0", 6);
    app1 += tiff;
    QByteArray segment("\xFF\xE1", 2);
    const int length = app1.size() + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    return segment + app1;
}

}  // namespace

QByteArray makeJpeg(QSize size, JpegKind kind, int exifOrientation, QColor left, QColor right) {
    QImage img(size, QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.fillRect(0, 0, size.width() / 2, size.height(), left);
        // The right half takes the remainder for an odd width: a width of 5 gives 2 pixels on the
        // left and 3 on the right.
        p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    }
    QByteArray bytes;
    if (kind == JpegKind::Cmyk) {
        // Four bytes per pixel in row-major order, the layout turbojpeg expects for CMYK input.
        std::vector<unsigned char> cmyk(size_t(size.width()) * size.height() * 4);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                unsigned char* px = &cmyk[(size_t(y) * size.width() + x) * 4];
                // Adobe-style inverted CMYK, as cameras and editors write it.
                px[0] = static_cast<unsigned char>(c.red());
                px[1] = static_cast<unsigned char>(c.green());
                px[2] = static_cast<unsigned char>(c.blue());
                px[3] = 255;
            }
        tjhandle h = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        // A pitch of 0 makes turbojpeg derive the row length from the width.
        tjCompress2(h, cmyk.data(), size.width(), 0, size.height(), TJPF_CMYK, &out, &outSize, TJSAMP_444, 90, 0);
        bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
        tjFree(out);
        tjDestroy(h);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        if (kind == JpegKind::Progressive) writer.setProgressiveScanWrite(true);
        writer.write(kind == JpegKind::Grayscale ? img.convertToFormat(QImage::Format_Grayscale8) : img);
    }
    // The segment goes at offset 2, right after the start-of-image marker, where APP segments
    // belong.
    if (exifOrientation > 1) bytes.insert(2, exifBlock(exifOrientation));
    return bytes;
}

QByteArray withExifIfdOffset(const QByteArray& jpeg, quint32 ifdOffset) {
    QByteArray bytes = jpeg;
    // Always orientation 6.
    bytes.insert(2, exifBlock(6, ifdOffset));
    return bytes;
}

QByteArray withDeclaredSize(const QByteArray& jpeg, int width, int height) {
    QByteArray bytes = jpeg;
    // Walks the segments from just after the start-of-image marker. Each segment is two marker
    // bytes plus a big-endian length that counts itself but not the marker. At the first frame
    // header of kinds C0 to C2 it overwrites height, then width; if none is found the bytes come
    // back unchanged.
    for (qsizetype p = 2; p + 9 < bytes.size();) {
        const uchar marker = uchar(bytes[p + 1]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            bytes[p + 5] = char(height >> 8);
            bytes[p + 6] = char(height & 0xff);
            bytes[p + 7] = char(width >> 8);
            bytes[p + 8] = char(width & 0xff);
            return bytes;
        }
        p += 2 + (uchar(bytes[p + 2]) << 8 | uchar(bytes[p + 3]));
    }
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

}  // namespace kvm::test

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace kvm::photos {

// EXIF orientation 1-8 of a JPEG (1 when absent or unreadable).
int exifOrientation(const QByteArray& jpeg);

// What the import needs to know of a photo before it changes the album.
struct PhotoHeader {
    QSize stored;        // as the pixels are stored
    QSize upright;       // after the EXIF orientation
    int orientation = 1;
    bool cmyk = false;
};

// Photos above these are refused from the header, before any pixel memory
// is asked for: a few bytes can declare a picture of many gigabytes.
constexpr int kMaxPhotoSide = 30000;
constexpr qint64 kMaxPhotoPixels = 100'000'000;
// A photo longer than this many times its width (or the other way round)
// fits no slot: covering a slot would blow it up to hundreds of megabytes,
// fitting it would leave a line a pixel thick.
constexpr int kMaxPhotoAspect = 20;
// The file itself is refused above this size before it is read.
constexpr qint64 kMaxPhotoFileBytes = 200LL * 1024 * 1024;

// Reads the header; false with a reason when the data is not a JPEG or the
// photo is larger than the limits above.
bool readJpegHeader(const QByteArray& jpeg, PhotoHeader* header, QString* error);

// Decodes the photo upright, at the smallest DCT scale whose result is at
// least `atLeast` (upright pixels) in both directions, or at full size.
// Damaged or truncated data is an error, never a partial picture. The
// decoder's own (English) words go to `detail` when given, else to the log.
QImage decodeJpeg(const QByteArray& jpeg, const PhotoHeader& header, QSize atLeast, QString* error,
                  QString* detail = nullptr);

// Encodes an RGB32 picture as a baseline JPEG (4:2:0, fast DCT). For working
// pictures that live for one run: speed counts more than the last bit of
// quality. Empty on failure.
QByteArray encodeJpeg(const QImage& picture, int quality);

// Reads a file into memory; false when it cannot be read, is not a regular
// file (a device or a pipe could be read without end) or is larger than
// kMaxPhotoFileBytes.
bool readFileBytes(const QString& path, QByteArray* bytes, QString* error);

}  // namespace kvm::photos

/*
 * Decides whether a stored tile picture can be shown and, when it cannot, draws it again from its
 * photo. isSoundTile walks a PNG's chunk structure by hand, then has Qt read the picture's size
 * from its header before decoding the whole picture. redrawPhotoTile decodes the photo's JPEG at
 * thumbnail size and passes the result to the photo import code that writes tiles.
 */
#include "albumfile/tile_repair.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/native_path.h"
#include "photos/crop_geometry.h"
#include "photos/jpeg_photo.h"
#include "photos/photo_import.h"

namespace kvm::albumfile {

namespace {

// A PNG whose chunks are not all whole (length in the file, CRC right,
// ending in IEND) is damaged; told here, the PNG library is never handed
// it and prints nothing of its own.
bool pngChunksWhole(const QByteArray& png) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // Bytes without the PNG signature pass here, leaving the decision to QImageReader.
    if (!png.startsWith(signature)) return true;  // not a PNG: the reader decides
    qsizetype at = signature.size();
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        const quint32 length = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
        // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12
        // bytes besides its data; a 13-byte IHDR takes 25. A length that would run past the end
        // means truncation.
        if (length > quint32(png.size() - at - 12)) return false;
        const auto* crcAt = p + 8 + length;
        const quint32 stored = quint32(crcAt[0]) << 24 | quint32(crcAt[1]) << 16 | quint32(crcAt[2]) << 8 | crcAt[3];
        // The CRC covers the type and the data but not the length, hence p + 4 and length + 4.
        if (quint32(crc32(crc32(0, nullptr, 0), p + 4, uInt(length + 4))) != stored) return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
        at += 12 + qsizetype(length);
    }
    // Running out of bytes before IEND counts as damaged.
    return false;
}

}  // namespace

bool isSoundTile(const QString& file, int side) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !pngChunksWhole(f.readAll())) return false;
    f.close();
    QImageReader reader(file);
    const QSize size = reader.size();
    // The size comes from the header and is checked before read, so an oversized picture is
    // refused without decoding it.
    return reader.canRead() && size.isValid() && size.width() <= side && size.height() <= side && !reader.read().isNull();
}

bool redrawPhotoTile(Board& main, const WorkPaths& paths, int row, QString* error) {
    const Table& photos = main.table(photos::kPhotoTable);
    const QString file = photos.cell(row, photos::kPath);
    QByteArray bytes;
    photos::PhotoHeader header;
    QString why;
    QImage thumbnail;
    // The thumbnail box is the photo field's width less 30, never below 1.
    const int box = std::max(1, main.text(QStringLiteral("Edit_xiangpian_Width")).toInt() - 30);
    if (photos::readFileBytes(file, &bytes, &why) && photos::readJpegHeader(bytes, &header, &why)) {
        const QSize size = photos::thumbnailSize(header.upright, box);
        thumbnail = photos::decodeJpeg(bytes, header, size, &why);
        // The scale forces exactly the computed thumbnail size, ignoring aspect ratio.
        if (!thumbnail.isNull()) thumbnail = thumbnail.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (thumbnail.isNull()) {
        *error = QStringLiteral("相片“%1”的缩略图已损坏，也无法从相片重画：%2").arg(readableFileName(file), why);
        return false;
    }
    return photos::writeTilePicture(main, paths, row, thumbnail, error);
}

}  // namespace kvm::albumfile

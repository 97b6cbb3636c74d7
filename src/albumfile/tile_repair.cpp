#include "albumfile/tile_repair.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/native_path.h"
#include "photos/crop_geometry.h"
#include "photos/jpeg_photo.h"
#include "photos/photo_import.h"

namespace kvm::albumfile {

bool isSoundTile(const QString& file, int side) {
    QImageReader reader(file);
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && size.width() <= side && size.height() <= side && !reader.read().isNull();
}

bool redrawPhotoTile(Board& main, const WorkPaths& paths, int row, QString* error) {
    const Table& photos = main.table(photos::kPhotoTable);
    const QString file = photos.cell(row, photos::kPath);
    QByteArray bytes;
    photos::PhotoHeader header;
    QString why;
    QImage thumbnail;
    const int box = std::max(1, main.text(QStringLiteral("Edit_xiangpian_Width")).toInt() - 30);
    if (photos::readFileBytes(file, &bytes, &why) && photos::readJpegHeader(bytes, &header, &why)) {
        const QSize size = photos::thumbnailSize(header.upright, box);
        thumbnail = photos::decodeJpeg(bytes, header, size, &why);
        if (!thumbnail.isNull()) thumbnail = thumbnail.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (thumbnail.isNull()) {
        *error = QStringLiteral("相片“%1”的缩略图已损坏，也无法从相片重画：%2").arg(readableFileName(file), why);
        return false;
    }
    return photos::writeTilePicture(main, paths, row, thumbnail, error);
}

}  // namespace kvm::albumfile

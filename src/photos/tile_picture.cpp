#include "photos/tile_picture.h"

#include <QImageWriter>
#include <QPainter>

#include "core/work_paths.h"
#include "photos/crop_geometry.h"
#include "photos/tile_name.h"
#include "templates/layered_package.h"

namespace kvm::photos {

namespace {

QImage readStockPicture(const WorkPaths& paths, const QString& package) {
    QByteArray bytes;
    if (!package::readExpanded(paths.path(package), package::kStockPictureDepth, &bytes, nullptr)) return {};
    return QImage::fromData(bytes);
}

}  // namespace

TileArtwork::TileArtwork(const WorkPaths& paths, int tileSide) {
    const QImage background = readStockPicture(paths, QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0_1.rar"));
    if (!background.isNull()) {
        background_ = background.scaled(tileSide, tileSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        background_ = QImage(QSize(tileSide, tileSide), QImage::Format_ARGB32_Premultiplied);
        background_.fill(QColor(0x30, 0x34, 0x3c));
    }
    background_ = background_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    frame_ = readStockPicture(paths, QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0.rar"));
}

QImage TileArtwork::compose(const QImage& thumbnail, const QString& name) const {
    QImage tile = background_.copy();
    const TilePlacement place = tilePlacement(thumbnail.size(), tile.width());
    QPainter p(&tile);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The photo goes in twice: under the frame, whose inside may be see-through,
    // and over it, so the frame's border only shows around the photo.
    p.drawImage(place.picture, thumbnail);
    if (!frame_.isNull()) p.drawImage(place.frame, frame_);
    p.drawImage(place.picture, thumbnail);
    drawTileName(p, tile.size(), name);
    return tile;
}

bool writeWorkingPicture(const QImage& picture, const QString& path, const char* format) {
    QImageWriter writer(path, format);
    // Qt maps a PNG's quality to the zlib level, 80 to level 1: a third of
    // the time of its default level for a file a fifth larger.
    if (qstrcmp(format, "PNG") == 0) writer.setQuality(80);
    return writer.write(picture);
}

}  // namespace kvm::photos

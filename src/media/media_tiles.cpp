/*
 * Builds the square tiles of music and lyric rows. A MediaTileMaker expands the stock background
 * and overlay of its kind from .rar packages into .png files. It records a message for the user if
 * either expansion fails and deletes both files when destroyed. compose layers those pictures with
 * the row's name and saves the result under tileBaseName.
 */
#include "media/media_tiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/work_paths.h"
#include "photos/image_processor.h"
#include "templates/layered_package.h"

namespace kvm::audio {

namespace {

// The stock pictures are numbered 0 for music tiles and 1 for lyric tiles;
// the tiles themselves live in folders 2 and 3.
QString stockPrefix(TileKind kind) {
    return kind == TileKind::Music ? QStringLiteral("smxcwjj/tp_0/tp_slt_0_") : QStringLiteral("smxcwjj/tp_0/tp_slt_1_");
}

bool expandStock(const WorkPaths& paths, const QString& prefix, int which, QString* destination, QString* error) {
    const QString n = QString::number(which);
    *destination = paths.path(prefix + n + QStringLiteral(".png"));
    return package::expandFile(paths.path(prefix + n + QStringLiteral(".rar")), *destination,
                               package::kStockPictureDepth, error);
}

}  // namespace

QString tileBaseName(TileKind kind, int number) {
    const QString n = kind == TileKind::Music ? QStringLiteral("2") : QStringLiteral("3");
    // For example, Music with number 5 gives "smxcwjj/tp_wj/tp_slt_2/tp_slt_2_5".
    return QStringLiteral("smxcwjj/tp_wj/tp_slt_%1/tp_slt_%1_%2").arg(n).arg(number);
}

MediaTileMaker::MediaTileMaker(const WorkPaths& paths, TileKind kind) : paths_(paths), kind_(kind) {
    const QString prefix = stockPrefix(kind);
    QString error;
    // When the background fails, the overlay is not expanded and overlay_ stays empty.
    if (!expandStock(paths, prefix, 0, &background_, &error) || !expandStock(paths, prefix, 1, &overlay_, &error))
    {
        stockProblem_ = QStringLiteral("图标底图已损坏，图标将没有底图。");
        qWarning().noquote() << "stock tile picture:" << error;
    }
}

MediaTileMaker::~MediaTileMaker() {
    QFile::remove(background_);
    QFile::remove(overlay_);
}

bool MediaTileMaker::compose(int number, const QString& name) const {
    const QString base = paths_.path(tileBaseName(kind_, number));
    // The folder is made on every call, so a missing tile folder does not fail the save.
    QDir().mkpath(QFileInfo(base).path());
    ImageProcessor tp;
    tp.openCanvas(background_, QSize(kMediaTileWidth, kMediaTileWidth));
    tp.prepare();
    tp.drawPicture(overlay_, 0, 0, tp.canvasWidth(), tp.canvasHeight());
    tp.drawTileName(name);
    // The import treats false as a reason to restore its snapshot.
    return tp.save(base);
}

}  // namespace kvm::audio

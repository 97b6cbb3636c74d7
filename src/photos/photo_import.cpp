#include "photos/photo_import.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <map>

#include "core/board.h"
#include "core/board_snapshot.h"
#include "core/folder_ops.h"
#include "core/ini_file.h"
#include "core/working_tree.h"
#include "core/work_paths.h"
#include "photos/image_processor.h"
#include "photos/jpeg_photo.h"
#include "album/photo_columns.h"
#include "templates/layered_package.h"
#include "templates/matching.h"
#include "core/native_path.h"

namespace kvm::photos {

namespace {

const QString kTileFolder = QStringLiteral("smxcwjj/tp_wj/tp_slt_1/");

QString asciiLower(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() < 128) c = c.toLower();
    return out;
}

}  // namespace

CropSettings cropSettingsFrom(const Board& otherSettings) {
    CropSettings s;
    s.landscapeFullScreen = otherSettings.text(kLandscapeFullScreenField) != QLatin1String("False");
    s.portraitZoomed = otherSettings.text(kPortraitZoomedField) != QLatin1String("False");
    return s;
}

PhotoImport::PhotoImport(Board& main, Board& window, const WorkPaths& paths, DrawSource& draws, CropSettings crop)
    : main_(main), window_(window), paths_(paths), draws_(draws), crop_(crop) {}

void PhotoImport::step() {
    ++position_;
    if (progress) progress(std::min(position_, maximum_), maximum_);
    if (pump) pump();
}

ImportResult PhotoImport::run(const QStringList& files) {
    ImportResult result;
    Table& processing = main_.table(kProcessingTable);
    Table& photos = main_.table(kPhotoTable);
    processing.clear();
    position_ = 0;

    // Every file is read and decoded before the album changes, so a damaged
    // file is turned away whole. The small decode also gives the tile.
    const int box = std::max(1, main_.text(QStringLiteral("Edit_xiangpian_Width")).toInt() - 30);
    std::map<QString, QImage> thumbnails;
    for (const QString& file : files) {
        if (pump) pump();
        const QString name = readableFileName(file);
        QByteArray bytes;
        PhotoHeader header;
        QString error;
        if (!readFileBytes(file, &bytes, &error) || !readJpegHeader(bytes, &header, &error)) {
            result.skipped << QStringLiteral("%1：%2").arg(name, error);
            continue;
        }
        const QSize thumbSize = thumbnailSize(header.upright, box);
        const QImage decoded = decodeJpeg(bytes, header, thumbSize, &error);
        if (decoded.isNull()) {
            result.skipped << QStringLiteral("%1：%2").arg(name, error);
            continue;
        }
        thumbnails[file] = decoded.scaled(thumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QSize s = header.upright;
        QStringList row{QString::number(processing.count() + 1), file, name.left(name.size() - 4),
                        QLatin1Char('.') + QFileInfo(name).suffix(), QString::number(s.width()),
                        QString::number(s.height()), s.width() >= s.height() ? kLandscape : kPortrait};
        for (int i = 0; i < 13; ++i) row << QString();
        processing.addRow(row);
    }
    const int n = processing.count();
    if (n == 0) return result;
    maximum_ = 4 * n;
    if (progress) progress(0, maximum_);

    // Matching adds the rows before the tiles and crops are written; when a
    // write fails the album goes back to how it was, so no photo stays
    // without the files production needs.
    BoardSnapshot mainBefore(main_, {kPhotoTable, kPhotoList}, {matching::kCounter});
    BoardSnapshot windowBefore(window_, {},
                               {matching::kFirstImport, matching::kScratchCounter, matching::kFolderPrefix});
    auto abandon = [&](const QStringList& why) {
        mainBefore.restore();
        windowBefore.restore();
        processing.clear();
        result.added = 0;
        result.problems << why << QStringLiteral("这次添加的相片都没有加入相册，相册保持添加前的样子。");
        return result;
    };
    if (photos.count() == 0) window_.setText(matching::kFirstImport, QStringLiteral("kai"));

    matching::buildCandidateTables(main_, n);
    const int before = photos.count();
    for (const QString& path : matching::matchPhotos(main_, draws_, [this] { step(); }))
        result.skipped << QStringLiteral("%1：没有适合这张相片方向的模板").arg(readableFileName(path));
    // Library movies are checked at start, so a template that cannot be
    // expanded here means its working folder cannot be written.
    const QStringList folderProblems = matching::prepareTemplateFolders(main_, window_, paths_, pump);
    if (!folderProblems.isEmpty())
        return abandon(QStringList{QStringLiteral("准备模板工作文件夹时出错：")} + folderProblems);
    step();

    for (int r = before; r < photos.count(); ++r) {
        if (photos.cell(r, kTileState) != kNotDone) continue;
        QString error;
        if (!makeTile(r, thumbnails[photos.cell(r, kPath)], &error)) return abandon({error});
        photos.setCell(r, kTileState, kDone);
        step();
    }
    for (int r = before; r < photos.count(); ++r) {
        if (photos.cell(r, kCropState) != kNotDone) continue;
        QString error;
        if (!makeCrop(r, &error)) return abandon({error});
        photos.setCell(r, kCropState, kDone);
        step();
    }
    rebuildPhotoList(main_);
    result.added = photos.count() - before;
    return result;
}

bool PhotoImport::makeTile(int row, const QImage& thumbnail, QString* error) {
    if (!writeTilePicture(main_, paths_, row, thumbnail, error)) return false;
    const Table& photos = main_.table(kPhotoTable);
    const int number = row + 1;
    auto cannotWrite = [&](const QString& file) {
        *error = QStringLiteral("生成相片“%1”的缩略图时无法写入文件：%2")
                     .arg(photos.cell(row, kName), readablePath(file));
        return false;
    };
    const QSize photoSize(photos.cell(row, kWidth).toInt(), photos.cell(row, kHeight).toInt());
    if (photoSize != thumbnail.size()) {
        const QString pictrue = paths_.path(QStringLiteral("pictrue/xiangpian_%1pic.bmp").arg(number));
        const QString tupian = paths_.path(QStringLiteral("tupian/tupian_%1tupian.bmp").arg(number));
        if (QFileInfo(paths_.path(QStringLiteral("pictrue"))).isDir() && !thumbnail.save(pictrue, "BMP"))
            return cannotWrite(pictrue);
        if (QFileInfo(paths_.path(QStringLiteral("tupian"))).isDir() && !thumbnail.save(tupian, "BMP"))
            return cannotWrite(tupian);
    }
    return true;
}

bool writeTilePicture(Board& main, const WorkPaths& paths, int row, const QImage& thumbnail, QString* error) {
    const Table& photos = main.table(kPhotoTable);
    const int number = row + 1;
    const int tile = std::max(1, main.text(QStringLiteral("Edit_xiangpian_Width")).toInt());
    const QString capture = paths.path(kTileFolder + QStringLiteral("tp_slt_1.rar"));
    auto cannotWrite = [&](const QString& file) {
        *error = QStringLiteral("生成相片“%1”的缩略图时无法写入文件：%2")
                     .arg(photos.cell(row, kName), readablePath(file));
        return false;
    };
    QDir().mkpath(paths.path(kTileFolder));
    if (thumbnail.isNull() || !thumbnail.save(capture, "BMP")) return cannotWrite(capture);

    // The stock frame and background, expanded for this tile.
    const QString frame = paths.path(QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0.png"));
    const QString background = paths.path(QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0_1.png"));
    package::expandFile(paths.path(QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0.rar")), frame, package::kStockPictureDepth,
                        nullptr);
    package::expandFile(paths.path(QStringLiteral("smxcwjj/tp_0/tp_slt_tp_0_1.rar")), background,
                        package::kStockPictureDepth, nullptr);

    ImageProcessor tp;
    const QString resizedBackground = paths.path(QStringLiteral("smxcwjj/tp_slt_tp_0_1.png"));
    if (tp.open(background)) tp.resizeAndSave(paths.path(QStringLiteral("smxcwjj/")), tile, tile);
    tp.openCanvas(resizedBackground, QSize(tile, tile));
    tp.prepare();
    QFile::remove(resizedBackground);
    const TilePlacement place = tilePlacement(thumbnail.size(), tp.canvasWidth());
    const QRect& pic = place.picture;
    tp.drawPicture(capture, pic.x(), pic.y(), pic.width(), pic.height());
    tp.drawPicture(frame, place.frame.x(), place.frame.y(), place.frame.width(), place.frame.height());
    tp.drawPicture(capture, pic.x(), pic.y(), pic.width(), pic.height());
    tp.drawTileName(photos.cell(row, kName));
    const QString tileFile = paths.path(kTileFolder + QStringLiteral("tp_slt_1_%1").arg(number));
    const bool saved = tp.save(tileFile);
    QFile::remove(frame);
    QFile::remove(background);
    return saved ? true : cannotWrite(tileFile);
}

bool PhotoImport::makeCrop(int row, QString* error) {
    if (!writeAutomaticCrop(main_, window_.text(matching::kFolderPrefix), paths_, row, crop_, error)) return false;
    if (pump) pump();
    return true;
}

bool writeAutomaticCrop(const Board& main, const QString& folderPrefix, const WorkPaths& paths, int row,
                        const CropSettings& crop, QString* error) {
    const Table& photos = *main.findTable(kPhotoTable);
    const QString file = photos.cell(row, kPath);
    QByteArray bytes;
    PhotoHeader header;
    if (!readFileBytes(file, &bytes, error) || !readJpegHeader(bytes, &header, error)) {
        *error = QStringLiteral("%1：%2").arg(readableFileName(file), *error);
        return false;
    }
    const QSize slot(photos.cell(row, kSlotWidth).toInt(), photos.cell(row, kSlotHeight).toInt());
    const CropPlan plan = cropPlan(header.upright, slot.width() && slot.height() ? slot : QSize(0, 0), crop);
    const QImage decoded = decodeJpeg(bytes, header, plan.drawn, error);
    if (decoded.isNull()) {
        *error = QStringLiteral("%1：%2").arg(readableFileName(file), *error);
        return false;
    }
    QImage canvas(plan.canvas, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage drawn = decoded.size() == plan.drawn
                                 ? decoded
                                 : decoded.scaled(plan.drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(0, 0, drawn);
    }
    const QString target = folderPrefix + photos.cell(row, kFolder) + QLatin1Char('/') + photos.cell(row, kSlotPicture) +
                           paths.extension(2);
    if (!canvas.save(target, "JPG", 90)) {
        *error = QStringLiteral("裁剪相片“%1”时无法写入文件：%2")
                     .arg(readableFileName(file), QDir::toNativeSeparators(target));
        return false;
    }
    return true;
}

void rebuildPhotoList(Board& main) {
    Table& photos = main.table(kPhotoTable);
    Table& list = main.table(kPhotoList);
    list.captions = photoListCaptions();
    photos.captions = photoTableCaptions();
    list.clear();
    for (int r = 0; r < photos.count(); ++r) {
        photos.setCell(r, kNumber, QString::number(r + 1));
        list.addRow({QString::number(r + 1), photos.cell(r, kName), asciiLower(photos.cell(r, kExtension)),
                     photos.cell(r, kWidth), photos.cell(r, kHeight),
                     photos.cell(r, kOrientation) == kLandscape ? QStringLiteral("横照片") : QStringLiteral("竖照片"),
                     QStringLiteral("已绑定"), asciiLower(readablePath(photos.cell(r, kPath)))});
    }
}

void copyFirstPhotoToExportFolders(Board& main, const WorkPaths& paths) {
    const Table& photos = main.table(kPhotoTable);
    if (photos.count() == 0) return;
    const QString source = photos.cell(0, kPath);
    const QString fileName = photos.cell(0, kName) + photos.cell(0, kExtension);
    if (!isPlainFileName(fileName)) return;
    if (QFileInfo(paths.path(QStringLiteral("file"))).isDir()) {
        QFile::remove(paths.path(QStringLiteral("file/")) + fileName);
        copyNative(source, paths.path(QStringLiteral("file/")) + fileName);
    }
    if (QFileInfo(paths.path(QStringLiteral("folder"))).isDir()) {
        IniFile ini;
        ini.setValue(QStringLiteral("folder"), QStringLiteral("folder"), photos.cell(0, kName));
        ini.save(paths.path(QStringLiteral("folder/folder.ini")));
        const QString copyFolder = paths.path(QStringLiteral("folder/")) + photos.cell(0, kName);
        if (isPlainFileName(photos.cell(0, kName))) {
            QDir().mkpath(copyFolder);
            QFile::remove(copyFolder + QLatin1Char('/') + fileName);
            copyNative(source, copyFolder + QLatin1Char('/') + fileName);
        }
    }
}

}  // namespace kvm::photos

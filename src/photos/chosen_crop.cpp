/*
 * Keeps a hand-chosen crop frame per photo row and redraws files from it. Row cells give the
 * recorded photo size and slot, and slotPictureSize runs cropPlan for the proportions every frame
 * is checked against. automaticCropFrame repeats the import's automatic frame. applyChosenCrop
 * checks the frame and file, draws the frame, writes the tile thumbnail then the slot picture,
 * restoring the tile on failure, and records the frame in the row last.
 */
#include "photos/chosen_crop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "core/board.h"
#include "core/work_paths.h"
#include "photos/crop_frame.h"
#include "photos/jpeg_photo.h"
#include "album/photo_columns.h"
#include "photos/photo_import.h"
#include "photos/subject_crop.h"
#include "core/native_path.h"

namespace kvm::photos {

namespace {

// Joined with the row's folder and slot picture cells and resolved by WorkPaths to name the slot
// picture file.
const QString kInstancePrefix = QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_");

// The whole file or nothing, so an unreadable tile can be put back as it was.
struct FileBackup {
    // Reads the whole file up front; a file that cannot be opened counts as absent, so restore
    // removes it.
    explicit FileBackup(QString path) : path(std::move(path)) {
        QFile f(this->path);
        existed = f.open(QIODevice::ReadOnly);
        if (existed) bytes = f.readAll();
    }
    void restore() const {
        if (!existed) {
            QFile::remove(path);
            return;
        }
        QSaveFile f(path);
        // QSaveFile replaces the file only on commit, so a failed write leaves whatever is there.
        if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) f.commit();
    }
    QString path;
    QByteArray bytes;
    bool existed = false;
};

}  // namespace

QSize photoSizeOf(const Table& photos, int row) {
    return QSize(photos.cell(row, kWidth).toInt(), photos.cell(row, kHeight).toInt());
}

QSize slotPictureSize(const Table& photos, int row, const CropSettings& settings) {
    const QSize slot(photos.cell(row, kSlotWidth).toInt(), photos.cell(row, kSlotHeight).toInt());
    // A zero or negative slot side makes cropPlan treat the row as a whole-frame slot, whose size
    // then follows the settings.
    const bool sized = slot.width() > 0 && slot.height() > 0;
    return cropPlan(photoSizeOf(photos, row), sized ? slot : QSize(0, 0), settings).canvas;
}

QString slotPicturePath(const Table& photos, int row, const WorkPaths& paths) {
    return paths.path(kInstancePrefix + photos.cell(row, kFolder) + QLatin1Char('/') +
                      photos.cell(row, kSlotPicture)) +
           paths.extension(2);
}

std::optional<QRect> chosenFrame(const Table& photos, int row, const CropSettings& settings) {
    // A missing or malformed cell, or a frame that no longer fits the recorded size or
    // proportions, gives nullopt.
    const std::optional<QRect> frame = parseFrameText(photos.cell(row, kChosenCrop));
    if (!frame || !frameFits(*frame, photoSizeOf(photos, row), slotPictureSize(photos, row, settings)))
        return std::nullopt;
    return frame;
}

std::optional<QRect> automaticCropFrame(const QByteArray& jpeg, QSize slot, const CropSettings& settings, QString* error,
                                        int* faces) {
    PhotoHeader header;
    if (!readJpegHeader(jpeg, &header, error)) return std::nullopt;
    // Uses the file's own upright size from its header, not the row's recorded size.
    CropPlan plan = cropPlan(header.upright, slot.width() > 0 && slot.height() > 0 ? slot : QSize(0, 0), settings);
    if (faces) *faces = 0;
    if (settings.bySubject) {
        // The import decodes at the slot picture's drawn size; the same
        // decode gives the search the same picture.
        const QImage decoded = decodeJpeg(jpeg, header, plan.drawn, error);
        if (decoded.isNull()) return std::nullopt;
        const SubjectPlace place = placeBySubject(decoded, plan);
        plan.origin = place.origin;
        if (faces) *faces = place.faces;
    }
    // automaticFrame turns the draw origin back into photo pixels to place the largest frame.
    return automaticFrame(header.upright, plan.canvas, plan.origin, plan.drawn);
}

std::optional<QRect> automaticCropFrame(const Table& photos, int row, const CropSettings& settings, QString* error) {
    const QSize photo = photoSizeOf(photos, row);
    const QSize aspect = slotPictureSize(photos, row, settings);
    // Without the subject search the frame is the top-left corner and no file needs reading.
    if (!settings.bySubject) return automaticFrame(photo, aspect);
    const QString file = photos.cell(row, kPath);
    QByteArray bytes;
    QString why;
    const QSize slot(photos.cell(row, kSlotWidth).toInt(), photos.cell(row, kSlotHeight).toInt());
    std::optional<QRect> frame;
    if (readFileBytes(file, &bytes, &why)) frame = automaticCropFrame(bytes, slot, settings, &why);
    if (!frame) {
        *error = QStringLiteral("无法打开相片“%1”：%2").arg(readableFileName(file), why);
        return std::nullopt;
    }
    // The row's frame is in the pixels the photo had when it was added.
    if (!frameFits(*frame, photo, aspect)) {
        *error = QStringLiteral("相片“%1”在添加之后已经改变，无法剪裁。").arg(readableFileName(file));
        return std::nullopt;
    }
    return frame;
}

QImage drawFrame(const QByteArray& jpeg, QRect frame, QSize picture, QString* error) {
    PhotoHeader header;
    if (!readJpegHeader(jpeg, &header, error)) return {};
    const QSize photo = header.upright;
    // Rejects empty frames or pictures and any frame reaching outside the upright photo.
    if (frame.isEmpty() || picture.isEmpty() || !QRect(QPoint(0, 0), photo).contains(frame)) {
        if (error) *error = QStringLiteral("剪裁区域不在相片之内");
        return {};
    }
    // The frame must come out at least at the picture's size, so the DCT
    // scale is chosen for the whole photo enlarged by the same factor.
    const QSize atLeast(int(std::min<qint64>(photo.width(), (qint64(photo.width()) * picture.width() + frame.width() - 1) /
                                                               frame.width())),
                        int(std::min<qint64>(photo.height(), (qint64(photo.height()) * picture.height() +
                                                              frame.height() - 1) /
                                                                 frame.height())));
    // atLeast, from the ceiling divisions just above and capped at the photo, is 2000x1500 for a
    // 4000x3000 photo, a 1000x750 frame and a 500x375 picture: the photo reduced by the same 2x
    // the frame needs.
    const QImage decoded = decodeJpeg(jpeg, header, atLeast, error);
    if (decoded.isNull()) return {};
    // The decode can be smaller than the photo; sx and sy map photo pixels onto it.
    const double sx = double(decoded.width()) / photo.width(), sy = double(decoded.height()) / photo.height();
    // Each side is rounded and kept at least 1 pixel, then the rectangle is clipped to the decode
    // so rounding cannot reach past it.
    QRect source(int(std::lround(frame.x() * sx)), int(std::lround(frame.y() * sy)),
                 std::max(1, int(std::lround(frame.width() * sx))), std::max(1, int(std::lround(frame.height() * sy))));
    source = source.intersected(decoded.rect());
    QImage part = decoded.copy(source);
    // Aspect ratio is ignored so the result is exactly `picture` size even when the part's
    // proportions differ slightly.
    if (part.size() != picture) part = part.scaled(picture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part.convertToFormat(QImage::Format_RGB32);
}

bool applyChosenCrop(Board& main, const WorkPaths& paths, int row, QRect frame, const CropSettings& settings,
                     QString* error) {
    Table& photos = main.table(kPhotoTable);
    if (row < 0 || row >= photos.count()) {
        *error = QStringLiteral("没有选中相片文件！");
        return false;
    }
    const QString file = photos.cell(row, kPath);
    const QString name = readableFileName(file);
    const QSize photo = photoSizeOf(photos, row);
    const QSize picture = slotPictureSize(photos, row, settings);
    if (!frameFits(frame, photo, picture)) {
        *error = QStringLiteral("相片“%1”的剪裁区域 %2 不在相片之内，或与模板相框的比例不符。")
                     .arg(name, frameText(frame));
        return false;
    }
    QByteArray bytes;
    PhotoHeader header;
    QString why;
    if (!readFileBytes(file, &bytes, &why) || !readJpegHeader(bytes, &header, &why)) {
        *error = QStringLiteral("无法剪裁相片“%1”：%2").arg(name, why);
        return false;
    }
    // The row's frame is in the pixels the photo had when it was added.
    if (header.upright != photo) {
        *error = QStringLiteral("相片“%1”在添加之后已经改变，无法剪裁。").arg(name);
        return false;
    }
    const QImage drawn = drawFrame(bytes, frame, picture, &why);
    if (drawn.isNull()) {
        *error = QStringLiteral("无法剪裁相片“%1”：%2").arg(name, why);
        return false;
    }

    // The thumbnail box is the board's tile width less 30, at least 1: a width of 180 gives a 150
    // box.
    const int box = std::max(1, main.text(QStringLiteral("Edit_xiangpian_Width")).toInt() - 30);
    const QImage thumbnail =
        drawn.scaled(thumbnailSize(drawn.size(), box), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Backed up first because the slot picture write after it can still fail; tile files are
    // numbered from 1.
    const FileBackup tile(paths.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(row + 1)));
    if (!writeTilePicture(main, paths, row, thumbnail, error)) {
        tile.restore();
        return false;
    }
    const QString target = slotPicturePath(photos, row, paths);
    QSaveFile out(target);
    // Written as JPEG at quality 90; any failure puts the tile back so both files stay as they
    // were.
    if (!out.open(QIODevice::WriteOnly) || !drawn.save(&out, "JPG", 90) || !out.commit()) {
        tile.restore();
        *error = QStringLiteral("裁剪相片“%1”时无法写入文件：%2").arg(name, QDir::toNativeSeparators(target));
        return false;
    }
    // The row changes only after both files are written, so a failed crop leaves it untouched.
    photos.setCell(row, kChosenCrop, frameText(frame));
    photos.setCell(row, kCropState, kDone);
    return true;
}

}  // namespace kvm::photos

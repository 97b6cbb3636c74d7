/*
 * Deletes photos from the album together with their files, either outright when the template
 * instance goes with the row, or by first refilling the photo's slot in a shared instance with
 * another picture. A refill draws the new slot picture into a scratch file beside the target and
 * passes it to deleteMediaRows as a replacement, so the swap and the deletion succeed or fail
 * together. deleteSelectedPhotos walks the selection from the last row back, asks the caller how
 * to refill each shared slot, and gathers the rows kept and the messages. deleteAllPhotos swaps
 * the working folders for empty ones before clearing the tables. Once no photo remains,
 * clearWhenEmpty drops the import's matching tables.
 */
#include "photos/photo_deletion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QPainter>
#include <algorithm>

#include "core/board.h"
#include "core/board_snapshot.h"
#include "core/folder_ops.h"
#include "core/work_paths.h"
#include "photos/media_renumber.h"
#include "photos/crop_geometry.h"
#include "photos/jpeg_photo.h"
#include "album/photo_columns.h"
#include "photos/photo_import.h"
#include "photos/subject_crop.h"
#include "templates/draw_source.h"
#include "templates/matching.h"
#include "core/native_path.h"

namespace kvm::photos {

namespace {

const QString kTileFolder = QStringLiteral("smxcwjj/tp_wj/tp_slt_1");
const QString kInstanceRoot = QStringLiteral("smxcwjj/tp_wjj/tp_wjj");

bool validRow(const Board& main, int row) {
    const Table* photos = main.findTable(kPhotoTable);
    return photos && row >= 0 && row < photos->count();
}

QString orientationWord(const QString& orientation) {
    return orientation == kPortrait ? QStringLiteral("竖照片") : QStringLiteral("横照片");
}

// The path is built from the row's instance-folder column and slot-picture column under the
// instance root, plus paths.extension(2).
QString slotPicturePath(const WorkPaths& paths, const Table& photos, int row) {
    return paths.path(kInstanceRoot + QStringLiteral("/tp_wjj_") + photos.cell(row, kFolder) + QLatin1Char('/') +
                      photos.cell(row, kSlotPicture)) +
           paths.extension(2);
}

// A scratch name beside the slot picture for the replacement being drawn.
QString preparedPath(const QString& target) {
    // For a target "dir/x.jpg", the result is "dir/buchong_x.jpg", in the same folder, so moving
    // it into place is a rename within one folder.
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/buchong_") + info.fileName();
}

// Draws `file` into a slot of `slot` size (0 x 0: whole frame) and writes
// the JPEG to `target`. A whole-frame slot gets the photo fitted inside
// 1920 x 1080 on a canvas of the picture's size: the crop choices of the
// settings dialog are for imports only, but for where the photo lies on a
// sized slot (`bySubject`).
bool writeSlotPicture(const QString& file, QSize slot, const QString& target, bool bySubject, QString* error) {
    QByteArray bytes;
    PhotoHeader header;
    const QString name = readableFileName(file);
    if (!readFileBytes(file, &bytes, error) || !readJpegHeader(bytes, &header, error)) {
        *error = QStringLiteral("%1：%2").arg(name, *error);
        return false;
    }
    CropSettings fit;
    fit.landscapeFullScreen = false;
    fit.portraitZoomed = false;
    // When either slot side is 0, for example 0 × 600, the whole slot is treated as 0 × 0, which
    // means a whole-frame slot.
    CropPlan plan = cropPlan(header.upright, slot.width() && slot.height() ? slot : QSize(0, 0), fit);
    const QImage decoded = decodeJpeg(bytes, header, plan.drawn, error);
    if (decoded.isNull()) {
        *error = QStringLiteral("%1：%2").arg(name, *error);
        return false;
    }
    // Placing by subject changes only where the drawn picture sits on the canvas; its size stays
    // plan.drawn.
    if (bySubject) {
        const SubjectPlace place = placeBySubject(decoded, plan);
        plan.origin = place.origin;
        if (place.tooLong) qInfo("%s", qPrintable(faceSearchTooLongNote(name)));
    }
    QImage canvas(plan.canvas, QImage::Format_RGB32);
    // Canvas areas that the drawn picture does not cover stay black.
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(plan.origin,
                    decoded.size() == plan.drawn
                        ? decoded
                        : decoded.scaled(plan.drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // Any old target is removed before saving, and removed again after a failed save, so no
    // partial or stale file is left under that name.
    QFile::remove(target);
    if (!canvas.save(target, "JPG", 90)) {
        QFile::remove(target);
        *error = QStringLiteral("裁剪相片“%1”时无法写入文件：%2").arg(name, QDir::toNativeSeparators(target));
        return false;
    }
    return true;
}

QSize slotSize(const Table& photos, int row) {
    // An empty or non-numeric cell reads as 0, which makes the slot a whole-frame one in
    // writeSlotPicture.
    return QSize(photos.cell(row, kSlotWidth).toInt(), photos.cell(row, kSlotHeight).toInt());
}

// Once the album has no photo, nothing of the imports' matching is kept.
void clearWhenEmpty(Board& main) {
    if (main.table(kPhotoTable).count() != 0) return;
    for (const QString& t : {kProcessingTable, matching::kLandscapeCandidates, matching::kPortraitCandidates,
                             matching::kLandscapeFallback, matching::kPortraitFallback})
        main.table(t).clear();
}

// Writes the slot picture from `file` beside row `row`'s slot, then lets the
// deletion move it into place; the scratch file never outlives the call.
bool replaceSlotAndDelete(Board& main, const WorkPaths& paths, int row, const QString& file, bool bySubject,
                          QString* problem) {
    const Table& photos = main.table(kPhotoTable);
    // target is the slot picture as it stands; prepared is its scratch neighbour. Only
    // deleteMediaRows moves prepared over target, as part of its all-or-nothing renames.
    const QString target = slotPicturePath(paths, photos, row);
    const QString prepared = preparedPath(target);
    QString error;
    if (!writeSlotPicture(file, slotSize(photos, row), prepared, bySubject, &error)) {
        if (problem) *problem = error + QStringLiteral("\n相片没有删除。");
        return false;
    }
    const bool ok = panels::deleteMediaRows(main, paths, panels::MediaKind::Photos, {row}, problem,
                                            {{prepared, target}});
    // prepared is removed whether or not the deletion went through, so a failed deletion leaves no
    // scratch file behind.
    QFile::remove(prepared);
    return ok;
}

}  // namespace

DeletionNeed deletionNeed(const Board& main, int row) {
    const Table& photos = *main.findTable(kPhotoTable);
    // A count of 1 or less means the photo is alone in its instance. Otherwise another row must
    // share the folder, e.g. rows 0 and 4 in folder "2" with a count of 3: deleting row 4 needs a
    // refill. A count above 1 with no other row in the folder still removes the instance.
    if (photos.cell(row, kTemplatePhotoCount).toInt() <= 1) return DeletionNeed::RemovesInstance;
    const QString folder = photos.cell(row, kFolder);
    for (int r = 0; r < photos.count(); ++r)
        if (r != row && photos.cell(r, kFolder) == folder) return DeletionNeed::Refill;
    return DeletionNeed::RemovesInstance;
}

bool deletePhotos(Board& main, const WorkPaths& paths, const std::vector<int>& rows, QString* problem) {
    if (!panels::deleteMediaRows(main, paths, panels::MediaKind::Photos, rows, problem)) return false;
    clearWhenEmpty(main);
    return true;
}

// Candidates are the other rows with the same orientation, in table order; an invalid row gives
// none.
std::vector<int> refillCandidates(const Board& main, int row) {
    std::vector<int> rows;
    if (!validRow(main, row)) return rows;
    const Table& photos = *main.findTable(kPhotoTable);
    const QString orientation = photos.cell(row, kOrientation);
    for (int r = 0; r < photos.count(); ++r)
        if (r != row && photos.cell(r, kOrientation) == orientation) rows.push_back(r);
    return rows;
}

int refillFromRandomPhoto(Board& main, const WorkPaths& paths, DrawSource& draws, int row, QString* problem,
                          bool bySubject) {
    if (!validRow(main, row)) return -1;
    const std::vector<int> candidates = refillCandidates(main, row);
    if (candidates.empty()) {
        if (problem)
            *problem = QStringLiteral("相册里没有别的%1可以补充模板，这张相片没有删除。")
                           .arg(orientationWord(main.table(kPhotoTable).cell(row, kOrientation)));
        return -1;
    }
    // draws picks an index below the candidate count. The returned source is that row's index
    // before the deletion, so rows after the deleted one are one lower afterwards.
    const int source = candidates[static_cast<size_t>(draws.draw(static_cast<int>(candidates.size())))];
    return refillFromAlbumPhoto(main, paths, row, source, problem, bySubject) ? source : -1;
}

bool refillFromAlbumPhoto(Board& main, const WorkPaths& paths, int row, int source, QString* problem, bool bySubject) {
    if (!validRow(main, row) || !validRow(main, source) || source == row) {
        if (problem) *problem = QStringLiteral("没有选中用来补充模板的相片，相片没有删除。");
        return false;
    }
    const Table& photos = main.table(kPhotoTable);
    // Only a photo of the same orientation may refill the slot, so a landscape slot never gets a
    // portrait picture.
    if (photos.cell(source, kOrientation) != photos.cell(row, kOrientation)) {
        if (problem)
            *problem = QStringLiteral("补充模板的相片不是%1，相片没有删除。")
                           .arg(orientationWord(photos.cell(row, kOrientation)));
        return false;
    }
    return replaceSlotAndDelete(main, paths, row, photos.cell(source, kPath), bySubject, problem);
}

bool refillFromNewPhoto(Board& main, const WorkPaths& paths, int row, const QString& file, QString* problem,
                        bool bySubject) {
    if (!validRow(main, row)) return false;
    Table& photos = main.table(kPhotoTable);
    const QString name = readableFileName(file);
    QByteArray bytes;
    PhotoHeader header;
    QString error;
    if (!readFileBytes(file, &bytes, &error) || !readJpegHeader(bytes, &header, &error)) {
        if (problem) *problem = QStringLiteral("%1：%2").arg(name, error);
        return false;
    }
    const QSize s = header.upright;
    // Width ≥ height counts as landscape, so a square photo is treated as landscape.
    const QString orientation = s.width() >= s.height() ? kLandscape : kPortrait;
    if (orientation != photos.cell(row, kOrientation)) {
        if (problem)
            *problem = QStringLiteral("添加的新相片不是%1,请重新添加！").arg(orientationWord(photos.cell(row, kOrientation)));
        return false;
    }
    // The thumbnail box is the photo-width setting minus 30, and at least 1. For example, 230
    // gives 200, and an empty setting gives 0 − 30, which becomes 1.
    const int box = std::max(1, main.text(QStringLiteral("Edit_xiangpian_Width")).toInt() - 30);
    const QSize thumbSize = thumbnailSize(s, box);
    QImage thumbnail = decodeJpeg(bytes, header, thumbSize, &error);
    if (thumbnail.isNull()) {
        if (problem) *problem = QStringLiteral("%1：%2").arg(name, error);
        return false;
    }
    thumbnail = thumbnail.scaled(thumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // The new photo takes over the deleted one's slot: every template column
    // is its, the size and names are the new file's. A crop chosen for the
    // deleted photo does not fit the new one.
    BoardSnapshot before(main, {kPhotoTable, kPhotoList});
    // The new row is appended with the next number, the file, its name without its last four
    // characters, the suffix, the size and the orientation. The columns from kFolder through
    // kCropState are copied from the deleted row, and the rest are left empty.
    QStringList cells{QString::number(photos.count() + 1), file, name.left(name.size() - 4),
                      QLatin1Char('.') + QFileInfo(file).suffix(), QString::number(s.width()),
                      QString::number(s.height()), orientation};
    const QStringList old = photos.row(row);
    for (int c = kFolder; c <= kCropState; ++c) cells << old.value(c);
    while (cells.size() < kColumnCount) cells << QString();
    const int added = photos.addRow(cells);

    // Tiles are numbered from 1, so the appended row at index added has tile added + 1.
    const QString tileBase = paths.path(kTileFolder + QStringLiteral("/tp_slt_1_%1").arg(added + 1));
    auto dropNewTile = [&] {
        for (const QString& e : {QStringLiteral(".png"), paths.extension(4)}) QFile::remove(tileBase + e);
    };
    if (!writeTilePicture(main, paths, added, thumbnail, &error)) {
        dropNewTile();
        before.restore();
        if (problem) *problem = error + QStringLiteral("\n相片没有删除。");
        return false;
    }
    // The appended row comes after row, so deleting row moves its tile and row down by one, as
    // deleteMediaRows does for any later row. On failure, deleteMediaRows has already put its own
    // changes back, and before.restore() removes the appended row.
    if (!replaceSlotAndDelete(main, paths, row, file, bySubject, problem)) {
        dropNewTile();
        before.restore();
        return false;
    }
    return true;
}

DeletionReport deleteSelectedPhotos(Board& main, const WorkPaths& paths, DrawSource& draws, std::vector<int> rows,
                                    const RefillAsk& ask, bool bySubject) {
    DeletionReport report;
    std::sort(rows.begin(), rows.end());
    // Sorting, removing duplicates and walking from the end mean each deletion only shifts rows
    // that have already been handled.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (!validRow(main, row)) continue;
        QString problem;
        bool deleted = false;
        // The slot is kept without counting as a failure either on Keep or when a random refill
        // has no candidate. In the second case refillFromRandomPhoto still runs and supplies the
        // message.
        bool refused = false;  // kept as the user or the album decided, no failure
        if (deletionNeed(main, row) == DeletionNeed::RemovesInstance) {
            deleted = deletePhotos(main, paths, {row}, &problem);
        } else {
            const RefillAnswer answer = ask ? ask(row) : RefillAnswer();
            switch (answer.kind) {
                case RefillAnswer::Keep: refused = true; break;
                case RefillAnswer::Random:
                    if (refillCandidates(main, row).empty()) refused = true;
                    deleted = refillFromRandomPhoto(main, paths, draws, row, &problem, bySubject) >= 0;
                    break;
                case RefillAnswer::AlbumPhoto:
                    deleted = refillFromAlbumPhoto(main, paths, row, answer.row, &problem, bySubject);
                    break;
                case RefillAnswer::NewPhoto:
                    deleted = refillFromNewPhoto(main, paths, row, answer.file, &problem, bySubject);
                    break;
            }
        }
        if (!deleted) {
            // Rows are visited in descending order, so inserting at the front leaves kept
            // ascending.
            report.kept.insert(report.kept.begin(), row);
            if (!refused) report.failed = true;
        }
        if (!problem.isEmpty()) report.messages << problem;
    }
    clearWhenEmpty(main);
    return report;
}

// Runs the same readability and orientation checks as refillFromNewPhoto without touching the
// board. An empty string means the file would be accepted.
QString newPhotoProblem(const Board& main, int row, const QString& file) {
    if (!validRow(main, row)) return QStringLiteral("要删除的相片不存在。");
    QByteArray bytes;
    PhotoHeader header;
    QString error;
    if (!readFileBytes(file, &bytes, &error) || !readJpegHeader(bytes, &header, &error))
        return QStringLiteral("%1：%2").arg(readableFileName(file), error);
    const QString wanted = main.findTable(kPhotoTable)->cell(row, kOrientation);
    const QSize s = header.upright;
    if ((s.width() >= s.height() ? kLandscape : kPortrait) != wanted)
        return QStringLiteral("添加的新相片不是%1,请重新添加！").arg(orientationWord(wanted));
    return QString();
}

bool deleteAllPhotos(Board& main, const WorkPaths& paths, QString* problem) {
    // The working folders are swapped for empty ones first; only when both
    // are in place do the old ones and the tables go.
    struct Swap {
        QString folder;
        QString parked;
        bool moved = false;
    };
    std::vector<Swap> swaps;
    for (const QString& relative : {kTileFolder, kInstanceRoot}) {
        Swap s;
        s.folder = paths.path(relative);
        // Picks the first free name of folder_shanchu_0, _1, …, so a parked folder left from an
        // earlier run is never overwritten.
        for (int i = 0;; ++i) {
            s.parked = s.folder + QStringLiteral("_shanchu_%1").arg(i);
            if (!QFileInfo::exists(s.parked)) break;
        }
        swaps.push_back(s);
    }
    QString failed;
    // Each folder is renamed aside if it exists, then recreated empty. The loop stops at the first
    // folder that cannot be renamed or created.
    for (Swap& s : swaps) {
        if (QFileInfo::exists(s.folder)) {
            if (!QDir().rename(s.folder, s.parked)) {
                failed = s.folder;
                break;
            }
            s.moved = true;
        }
        if (!createFolderPatiently(s.folder, 5)) {
            failed = s.folder;
            break;
        }
    }
    if (!failed.isEmpty()) {
        // Undone in reverse, and only for folders that were moved: the new empty folder is removed
        // and the parked one renamed back.
        for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) {
            if (!it->moved) continue;
            QDir(it->folder).removeRecursively();
            QDir().rename(it->parked, it->folder);
        }
        if (problem)
            *problem = QStringLiteral("无法清空工作文件夹“%1”，相片没有删除。").arg(QDir::toNativeSeparators(failed));
        return false;
    }
    for (const Swap& s : swaps)
        if (s.moved) removeTree(s.parked);

    for (const QString& t : {kPhotoTable, kPhotoList})
        main.table(t).clear();
    clearWhenEmpty(main);
    // The counter is reset to "0" and Edit_xiangpian_down_id is set to "wu", since the album no
    // longer has any photos.
    main.setText(matching::kCounter, QStringLiteral("0"));
    main.setText(QStringLiteral("Edit_xiangpian_down_id"), QStringLiteral("wu"));
    return true;
}

}  // namespace kvm::photos

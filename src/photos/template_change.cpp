/*
 * Changes the template of one template instance, meaning the photo rows that share a folder
 * number, and lists the templates that could take its photos. Slot orientations counted by
 * templateSlots and photo orientations counted by instancePhotos decide a fit through kindsFit;
 * templateOffers and drawOtherTemplate build on that. changeTemplate moves the instance folder
 * aside, snapshots the photo table and saves the tile files. It then expands the new movie,
 * assigns slots with slotsFor, rewrites the rows' template cells and redraws each slot picture.
 * Any failure goes through one lambda that restores the folder, the table and the files.
 */
#include "photos/template_change.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/board_snapshot.h"
#include "core/folder_ops.h"
#include "core/work_paths.h"
#include "photos/chosen_crop.h"
#include "photos/jpeg_photo.h"
#include "photos/photo_import.h"
#include "templates/draw_source.h"
#include "templates/layered_package.h"
#include "templates/slot_list.h"
#include "templates/template_library.h"

namespace kvm::photos {

namespace {

const QString kInstances = QStringLiteral("smxcwjj/tp_wjj/tp_wjj/");

// Any value other than kLandscape counts as portrait.
bool isLandscape(const Table& photos, int row) { return photos.cell(row, kOrientation) == kLandscape; }

QString kindsText(const PhotoKinds& k) {
    QString text = QStringLiteral("%1 张横照、%2 张竖照").arg(k.landscape).arg(k.portrait);
    // The "either" part is added only when nonzero; instancePhotos never sets it, so the
    // instance's text always has two parts.
    if (k.either) text += QStringLiteral("、%1 张横竖皆可").arg(k.either);
    return text;
}

// A file's bytes, put back as they were if the change does not go through.
struct SavedFile {
    QString path;
    QByteArray bytes;
    bool existed = false;
};

// A file that cannot be opened is recorded as not existing, so putBack only removes what the
// change wrote there.
SavedFile saveFile(const QString& path) {
    SavedFile s{path, {}, false};
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        s.bytes = f.readAll();
        s.existed = true;
    }
    return s;
}

void putBack(const SavedFile& s) {
    // Removed first so that a file which did not exist before is gone afterwards.
    QFile::remove(s.path);
    if (!s.existed) return;
    QFile f(s.path);
    if (f.open(QIODevice::WriteOnly)) f.write(s.bytes);
}

// The tile of a row whose crop by hand is dropped shows the whole photo
// again, as the import drew it.
bool redrawWholeTile(Board& main, const WorkPaths& paths, int row, QString* error) {
    const Table& photos = main.table(kPhotoTable);
    QByteArray bytes;
    PhotoHeader header;
    QString why;
    const QString file = photos.cell(row, kPath);
    // The tile box is the width field minus 30, at least 1: 210 gives 180, and a non-numeric field
    // gives 1.
    const int box = std::max(1, main.text(QStringLiteral("Edit_xiangpian_Width")).toInt() - 30);
    if (readFileBytes(file, &bytes, &why) && readJpegHeader(bytes, &header, &why)) {
        // The decode is asked for the thumbnail size and the result is scaled to it again, so the
        // tile has exactly that size.
        const QSize size = thumbnailSize(header.upright, box);
        const QImage decoded = decodeJpeg(bytes, header, size, &why);
        if (!decoded.isNull())
            return writeTilePicture(main, paths, row,
                                    decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), error);
    }
    *error = QStringLiteral("无法打开相片“%1”：%2").arg(QFileInfo(file).fileName(), why);
    return false;
}

}  // namespace

QString templateName(const Table& templates, int row) {
    // completeBaseName drops only the last suffix: "a.b.pkg" gives "a.b".
    return QFileInfo(templates.cell(row, library::kColMoviePath)).completeBaseName();
}

int findTemplate(const Table& templates, const QString& name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return -1;
    // Names are matched first; the type is tried only when no name matches.
    for (int r = 0; r < templates.count(); ++r)
        if (templateName(templates, r) == wanted) return r;
    int byType = -1;
    for (int r = 0; r < templates.count(); ++r) {
        if (templates.cell(r, library::kColType) != wanted) continue;
        if (byType >= 0) return -1;  // two templates share the shown name: say which by its own
        byType = r;
    }
    return byType;
}

PhotoKinds templateSlots(const Table& templates, int row) {
    PhotoKinds k;
    // "heng" counts as landscape and "shu" as portrait; any other item, "shuheng" included, counts
    // as either.
    for (const QString& item : slotItems(templates.cell(row, library::kColOrientations))) {
        if (item == QLatin1String("heng")) ++k.landscape;
        else if (item == QLatin1String("shu")) ++k.portrait;
        else ++k.either;
    }
    return k;
}

std::vector<int> instanceRows(const Table& photos, int photoRow) {
    std::vector<int> rows;
    // An out-of-range row gives no rows, so instancePhotos gives all zeros.
    if (photoRow < 0 || photoRow >= photos.count()) return rows;
    const QString folder = photos.cell(photoRow, kFolder);
    // Table order, including photoRow itself.
    for (int r = 0; r < photos.count(); ++r)
        if (photos.cell(r, kFolder) == folder) rows.push_back(r);
    return rows;
}

PhotoKinds instancePhotos(const Table& photos, int photoRow) {
    PhotoKinds k;
    for (int r : instanceRows(photos, photoRow)) ++(isLandscape(photos, r) ? k.landscape : k.portrait);
    return k;
}

// A template of 2 landscape and 1 either fits 3 landscape photos or 2 landscape and 1 portrait,
// but not 1 landscape and 2 portrait, since 2 > 1.
bool kindsFit(const PhotoKinds& kinds, const PhotoKinds& photos) {
    // Each photo takes a slot of its own orientation or one that takes either.
    return kinds.total() == photos.total() && kinds.landscape <= photos.landscape && kinds.portrait <= photos.portrait;
}

std::vector<int> slotsFor(const Table& photos, const std::vector<int>& rows, const QStringList& orientations) {
    // Marks slots already given, so each slot goes to one photo at most.
    std::vector<bool> taken(size_t(orientations.size()), false);
    auto takeSlot = [&](const QString& kind) {
        for (int k = 0; k < orientations.size(); ++k)
            if (!taken[size_t(k)] && orientations[k] == kind) {
                taken[size_t(k)] = true;
                return k;
            }
        return -1;
    };
    std::vector<int> out;
    for (int r : rows) {
        int k = takeSlot(isLandscape(photos, r) ? QStringLiteral("heng") : QStringLiteral("shu"));
        if (k < 0) k = takeSlot(QStringLiteral("shuheng"));
        out.push_back(k);
    }
    return out;
}

std::vector<TemplateOffer> templateOffers(const Board& main, int photoRow, bool all) {
    std::vector<TemplateOffer> offers;
    const Table* templates = main.findTable(library::kTemplateTable);
    const Table* photos = main.findTable(kPhotoTable);
    if (!templates || !photos || photoRow < 0 || photoRow >= photos->count()) return offers;
    const PhotoKinds held = instancePhotos(*photos, photoRow);
    const QString own = photos->cell(photoRow, kMoviePackage);
    for (int r = 0; r < templates->count(); ++r) {
        TemplateOffer o;
        o.row = r;
        o.name = templateName(*templates, r);
        o.type = templates->cell(r, library::kColType);
        o.kinds = templateSlots(*templates, r);
        // A non-numeric frame cell gives 0.
        o.frames = templates->cell(r, library::kTemplateTableFrameColumn).toInt();
        o.fits = kindsFit(o.kinds, held);
        // By the movie: the numbers of user templates move when one is added or removed.
        o.current = templates->cell(r, library::kColMoviePath) == own;
        if (!o.fits)
            o.note = QStringLiteral("这个模板需要 %1，而这组相片是 %2").arg(kindsText(o.kinds), kindsText(held));
        // The note is filled even when `all` is false, but a template that does not fit is kept
        // only when `all` is true.
        if (o.fits || all) offers.push_back(o);
    }
    return offers;
}

bool changeTemplate(Board& main, const WorkPaths& paths, int photoRow, int templateRow, const CropSettings& crop,
                    QString* error) {
    Table& photos = main.table(kPhotoTable);
    const Table& templates = main.table(library::kTemplateTable);
    if (photoRow < 0 || photoRow >= photos.count()) {
        *error = QStringLiteral("没有选中相片文件！");
        return false;
    }
    if (templateRow < 0 || templateRow >= templates.count()) {
        *error = QStringLiteral("模板库中没有这个模板。");
        return false;
    }
    const PhotoKinds held = instancePhotos(photos, photoRow);
    const PhotoKinds kinds = templateSlots(templates, templateRow);
    const QString name = templateName(templates, templateRow);
    // Checked before any folder is touched, so a refusal leaves nothing to undo.
    if (!kindsFit(kinds, held)) {
        *error = QStringLiteral("模板“%1”需要 %2，而这张相片所在的模板里有 %3，不能更换。")
                     .arg(name, kindsText(kinds), kindsText(held));
        return false;
    }
    const std::vector<int> rows = instanceRows(photos, photoRow);
    const QString n = photos.cell(photoRow, kFolder);
    const QString folder = paths.path(kInstances + QStringLiteral("tp_wjj_") + n);
    // Kept beside the instances, not among them, until the change has gone through.
    const QString kept = paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj_huanmoban_") + n);
    // Clears a leftover from an earlier change so the rename below has a free target.
    removeTree(kept);
    // Nothing has changed yet when this fails, so it returns without the restoring lambda.
    if (!QFileInfo(folder).isDir() || !QDir().rename(folder, kept)) {
        *error = QStringLiteral("无法更换模板：找不到或无法移动模板文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Taken after the move; restore undoes every setCell below, including cleared chosen crops.
    BoardSnapshot before(main, {kPhotoTable});
    std::vector<SavedFile> tiles;
    // Tile files are numbered row + 1, as writeTilePicture writes them.
    for (int r : rows)
        tiles.push_back(saveFile(paths.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(r + 1))));
    tiles.push_back(saveFile(paths.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1.rar"))));
    // The new folder is removed before the kept one is renamed back, since a rename onto an
    // existing folder fails; it returns false so callers can `return fail(...)`.
    auto fail = [&](const QString& why) {
        removeTree(folder);
        QDir().rename(kept, folder);
        before.restore();
        for (const SavedFile& t : tiles) putBack(t);
        *error = why;
        return false;
    };
    QDir().mkpath(folder);
    QString why;
    const QString package = templates.cell(templateRow, library::kColMoviePath);
    if (!package::expandFile(package, paths.path(kInstances + QStringLiteral("tp_wjj_%1/w_j_%1").arg(n), 1), 23, &why))
        return fail(QStringLiteral("模板文件已损坏：%1").arg(QFileInfo(package).fileName()));

    const QStringList orientations = slotItems(templates.cell(templateRow, library::kColOrientations));
    const QStringList widths = slotItems(templates.cell(templateRow, library::kColWidths));
    const QStringList heights = slotItems(templates.cell(templateRow, library::kColHeights));
    // Still checked row by row; a -1 for any row undoes the whole change.
    const std::vector<int> taken = slotsFor(photos, rows, orientations);
    std::map<int, int> slotOf;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (taken[i] < 0) return fail(QStringLiteral("模板“%1”的相框与相片的方向不符。").arg(name));
        slotOf[rows[i]] = taken[i];
    }
    const int count = int(rows.size());
    for (int r : rows) {
        const int k = slotOf[r];
        photos.setCell(r, kTemplateNumber, templates.cell(templateRow, library::kColNumber));
        // A single-photo instance gets "picture_1"; otherwise slot k = 0 for a landscape photo
        // gives "picture_1  heng".
        photos.setCell(r, kMark, count == 1 ? QStringLiteral("picture_1")
                                            : QStringLiteral("picture_%1  %2").arg(k + 1).arg(
                                                  isLandscape(photos, r) ? "heng" : "shu"));
        photos.setCell(r, kTemplatePhotoCount, QString::number(count));
        photos.setCell(r, kSlotPicture, QStringLiteral("picture_%1").arg(k + 1));
        photos.setCell(r, kMoviePackage, package);
        // value(k) gives an empty cell when the template lists fewer widths or heights than slots.
        photos.setCell(r, kSlotWidth, widths.value(k));
        photos.setCell(r, kSlotHeight, heights.value(k));
        photos.setCell(r, kWidthList, templates.cell(templateRow, library::kColWidths));
        photos.setCell(r, kHeightList, templates.cell(templateRow, library::kColHeights));
        photos.setCell(r, kOrientationList, templates.cell(templateRow, library::kColOrientations));
        photos.setCell(r, kPictureNameList, templates.cell(templateRow, library::kColPictureNames));
        photos.setCell(r, kFrameCount, templates.cell(templateRow, library::kTemplateTableFrameColumn));
    }
    const QString prefix = paths.path(kInstances + QStringLiteral("tp_wjj_"));
    for (int r : rows) {
        // Read before chosenFrame, because the cell is cleared below when no frame is returned.
        const bool byHand = !photos.cell(r, kChosenCrop).isEmpty();
        // A row with a frame from chosenFrame goes through applyChosenCrop and skips the automatic
        // crop.
        if (const auto frame = chosenFrame(photos, r, crop)) {
            if (!applyChosenCrop(main, paths, r, *frame, crop, &why)) return fail(why);
            continue;
        }
        // A frame chosen for other proportions would show another part of
        // the photo than the one chosen: the slot is cropped as at import.
        photos.setCell(r, kChosenCrop, QString());
        if (!writeAutomaticCrop(main, prefix, paths, r, crop, &why)) return fail(why);
        // Only rows that had a hand crop get a new tile, since only their tile showed the cropped
        // part.
        if (byHand && !redrawWholeTile(main, paths, r, &why)) return fail(why);
        photos.setCell(r, kCropState, kDone);
    }
    // Removed only after every row succeeded; until then fail can still rename it back.
    removeTree(kept);
    return true;
}

int drawOtherTemplate(const Board& main, int photoRow, DrawSource& draws, QString* error) {
    std::vector<int> others;
    for (const TemplateOffer& o : templateOffers(main, photoRow, false))
        if (!o.current) others.push_back(o.row);
    if (others.empty()) {
        *error = QStringLiteral("模板库中没有别的模板适合这张相片所在模板的相片。");
        return -1;
    }
    // The draw picks among the fitting templates other than the instance's own, and its result
    // indexes that list.
    return others[size_t(draws.draw(int(others.size())))];
}

}  // namespace kvm::photos

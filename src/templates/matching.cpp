/*
 * Matches imported photos to templates through tables on the main board. buildCandidateTables
 * filters the landscape and portrait template tables by slot count into candidate tables, and adds
 * single-slot fallback tables for larger imports. matchPhotos then walks the processing table,
 * draws a random candidate for each unplaced photo, and writes the template's data into that row,
 * or into every photo that fills the same multi-slot template. It then appends each placed row to
 * the photo table. prepareTemplateFolders expands each instance's movie package into its own
 * folder, plus the ending template. kCounter numbers template instances, and kFolder ties together
 * the rows of one instance.
 */
#include "templates/matching.h"

#include <QDir>
#include <QDebug>
#include <QFileInfo>

#include "core/board.h"
#include "core/folder_ops.h"
#include "core/work_paths.h"
#include "album/photo_columns.h"
#include "templates/draw_source.h"
#include "templates/layered_package.h"
#include "templates/slot_list.h"
#include "templates/template_library.h"

namespace kvm::matching {

using namespace photos;

namespace {

// Orientation-table columns read here.
constexpr int kCandSlotCount = library::kColSlotCount;
constexpr int kCandLandscapeSlots = library::kColLandscapeSlots;
constexpr int kCandPortraitSlots = library::kColPortraitSlots;

// Keeps a row when the predicate accepts its slot-count cell; rows are appended, so `to` is not
// cleared here.
void copyRows(const Table& from, Table& to, const std::function<bool(const QString&)>& keep) {
    for (int r = 0; r < from.count(); ++r)
        if (keep(from.cell(r, kCandSlotCount))) to.addRow(from.row(r));
}

// Writes candidate c's template data into processing row `row` for 1-based slot `slot`, with
// `counter` as the instance number. Columns missing from a short candidate row give empty cells.
void assign(Table& processing, int row, const Table& candidates, int c, int slot, const QString& mark, int counter) {
    const QStringList cand = candidates.row(c);
    auto at = [&](int col) { return col < cand.size() ? cand[col] : QString(); };
    const QStringList widths = slotItems(at(library::kColWidths));
    const QStringList heights = slotItems(at(library::kColHeights));
    processing.setCell(row, kFolder, QString::number(counter));
    processing.setCell(row, kTemplateNumber, at(library::kColNumber));
    processing.setCell(row, kMark, mark);
    processing.setCell(row, kTemplatePhotoCount, at(library::kColSlotCount));
    processing.setCell(row, kSlotPicture, QStringLiteral("picture_%1").arg(slot));
    processing.setCell(row, kMoviePackage, at(library::kColMoviePath));
    // Slot k reads item k-1 of the "|"-framed lists; for example, widths "|1920|1080|" and slot 2
    // give "1080", and a slot past the end gives an empty string.
    processing.setCell(row, kSlotWidth, widths.value(slot - 1));
    processing.setCell(row, kSlotHeight, heights.value(slot - 1));
    processing.setCell(row, kWidthList, at(library::kColWidths));
    processing.setCell(row, kHeightList, at(library::kColHeights));
    processing.setCell(row, kOrientationList, at(library::kColOrientations));
    processing.setCell(row, kPictureNameList, at(library::kColPictureNames));
    processing.setCell(row, kFrameCount, at(library::kColFrameCount));
}

// An empty counter starts at 1; otherwise each call stores and returns one more than the stored
// number, giving a new instance number.
int raiseCounter(Board& main) {
    const int n = main.text(kCounter).isEmpty() ? 1 : main.number(kCounter) + 1;
    main.setNumber(kCounter, n);
    return n;
}

}  // namespace

void buildCandidateTables(Board& main, int photoCount) {
    Table& landscape = main.table(kLandscapeCandidates);
    Table& portrait = main.table(kPortraitCandidates);
    // Only the candidate tables are cleared here; the fallback tables below are only appended to.
    landscape.clear();
    portrait.clear();
    const Table& hengTable = main.table(library::kLandscapeTable);
    const Table& shuTable = main.table(library::kPortraitTable);
    auto single = [](const QString& n) { return n == QLatin1String("1"); };
    auto singleOrDouble = [](const QString& n) { return n == QLatin1String("1") || n == QLatin1String("2"); };
    auto any = [](const QString&) { return true; };
    // Fewer than 5 photos allow only 1-slot templates, 5 to 11 photos allow 1 or 2 slots, and 12
    // or more allow any count; for example, 8 photos keep rows whose slot count is "1" or "2".
    const std::function<bool(const QString&)> keep = photoCount < 5 ? std::function<bool(const QString&)>(single)
                                                     : photoCount <= 11 ? std::function<bool(const QString&)>(singleOrDouble)
                                                                        : std::function<bool(const QString&)>(any);
    copyRows(hengTable, landscape, keep);
    copyRows(shuTable, portrait, keep);
    // The fallback tables hold 1-slot templates for photos that a drawn multi-slot template cannot
    // take.
    if (photoCount >= 5) {
        copyRows(hengTable, main.table(kLandscapeFallback), single);
        copyRows(shuTable, main.table(kPortraitFallback), single);
    }
}

QStringList matchPhotos(Board& main, DrawSource& draws, const std::function<void()>& step) {
    Table& processing = main.table(kProcessingTable);
    Table& photos = main.table(kPhotoTable);
    const int n = processing.count();
    QStringList unmatched;
    for (int i = 0; i < n; ++i) {
        if (step) step();
        // Any value other than kLandscape is treated as portrait.
        const bool landscape = processing.cell(i, kOrientation) == kLandscape;
        const Table& candidates = main.table(landscape ? kLandscapeCandidates : kPortraitCandidates);
        const Table& fallback = main.table(landscape ? kLandscapeFallback : kPortraitFallback);
        // A non-empty mark means the row was placed earlier, for example by a multi-slot fill, so
        // it is only appended below.
        if (processing.cell(i, kMark).isEmpty()) {
            if (candidates.count() == 0) {
                unmatched << processing.cell(i, kPath);
                processing.setCell(i, kMark, QStringLiteral("-"));  // keeps later fills from taking it
                continue;
            }
            const int c = draws.draw(candidates.count());
            // With fewer than 5 processing rows, the photo takes slot 1 of a new instance whatever
            // the candidate's slot count.
            if (n < 5) {
                assign(processing, i, candidates, c, 1, QStringLiteral("picture_1"), raiseCounter(main));
            } else if (candidates.cell(c, kCandSlotCount) == QLatin1String("1")) {
                assign(processing, i, candidates, c, 1,
                       landscape ? QStringLiteral("picture_1h") : QStringLiteral("picture_1s"), raiseCounter(main));
            } else {
                // Counts the unplaced photos of this orientation, this one included, to see
                // whether they can fill the drawn template's slots of that kind.
                int unassigned = 0;
                for (int r = 0; r < n; ++r)
                    if (processing.cell(r, kOrientation) == processing.cell(i, kOrientation) &&
                        processing.cell(r, kMark).isEmpty())
                        ++unassigned;
                const int slotsOfKind = candidates.cell(c, landscape ? kCandLandscapeSlots : kCandPortraitSlots).toInt();
                // Landscape needs at least as many unplaced photos as landscape slots, while
                // portrait needs strictly more than its portrait slots; for example, a template
                // with 2 portrait slots is filled only when 3 or more portrait photos are
                // unplaced.
                const bool fill = landscape ? unassigned >= slotsOfKind : unassigned > slotsOfKind;
                if (fill) {
                    const int counter = raiseCounter(main);
                    // Landscape fills up to its landscape-slot count, portrait up to the
                    // template's total slot count. Slots are numbered from 1 in row order among
                    // the unplaced photos of this orientation, and all of them share one counter
                    // value.
                    const int limit = candidates.cell(c, landscape ? kCandLandscapeSlots : kCandSlotCount).toInt();
                    int k = 1;
                    for (int r = 0; r < n && k <= limit; ++r) {
                        if (processing.cell(r, kOrientation) != processing.cell(i, kOrientation) ||
                            !processing.cell(r, kMark).isEmpty())
                            continue;
                        assign(processing, r, candidates, c, k,
                               QStringLiteral("picture_%1  %2").arg(k).arg(landscape ? "heng" : "shu"), counter);
                        ++k;
                    }
                } else if (fallback.count() > 0) {
                    assign(processing, i, fallback, draws.draw(fallback.count()), 1,
                           landscape ? QStringLiteral("picture_1he不成立") : QStringLiteral("picture_1sh不成立"),
                           raiseCounter(main));
                } else {
                    // Without a fallback, the photo is reported and marked "-" like one with no
                    // candidates, and it is not appended.
                    unmatched << processing.cell(i, kPath);
                    processing.setCell(i, kMark, QStringLiteral("-"));
                    continue;
                }
            }
        }
        // Photo-table row layout: the processing columns cut or padded to kTileState, then two
        // kNotDone state cells, then empty cells up to kColumnCount.
        QStringList row = processing.row(i);
        while (row.size() < kTileState) row << QString();
        row = row.mid(0, kTileState);
        row << kNotDone << kNotDone;
        while (row.size() < kColumnCount) row << QString();
        photos.addRow(row);
    }
    return unmatched;
}

QStringList prepareTemplateFolders(Board& main, Board& importWindow, const WorkPaths& paths,
                                   const std::function<void()>& pump) {
    QStringList problems;
    const QString instances = paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/"));
    // On the first import the instance and picture folders are wiped and recreated, and the switch
    // is set to "guan" so later imports keep them.
    if (importWindow.is(kFirstImport, QStringLiteral("kai"))) {
        removeTree(instances);
        removeTree(paths.path(QStringLiteral("smxcwjj/tp_wjj/pic/")));
        if (!createFolderPatiently(instances, 20, pump) ||
            !createFolderPatiently(paths.path(QStringLiteral("smxcwjj/tp_wjj/pic/")), 20, pump))
            problems << QStringLiteral("无法创建模板工作文件夹");
        importWindow.setText(kFirstImport, QStringLiteral("guan"));
    }
    auto nextScratch = [&] {
        const int n = importWindow.text(kScratchCounter).isEmpty() ? 1 : importWindow.number(kScratchCounter) + 1;
        importWindow.setNumber(kScratchCounter, n);
        return n;
    };
    // The scratch counter goes up once per call and once for each photo row not yet tiled; its
    // value is not read here.
    nextScratch();
    Table& photos = main.table(kPhotoTable);
    QStringList expanded;  // a template with several photos needs one expansion
    for (int r = 0; r < photos.count(); ++r) {
        // Only rows still in kNotDone need a movie. Several rows can share one instance number,
        // and `expanded` keeps an instance from being expanded twice.
        if (photos.cell(r, kTileState) != kNotDone) continue;
        if (pump) pump();
        nextScratch();  // the counter stays part of the import window's state
        const QString n = photos.cell(r, kFolder);
        if (expanded.contains(n)) continue;
        const QString folder = instances + QStringLiteral("tp_wjj_") + n;
        QDir().mkpath(folder);
        QString error;
        // On failure the user sees the package's file name and the log gets the detail; the
        // instance is still recorded below, so each failure is reported once.
        if (!package::expandFile(photos.cell(r, kMoviePackage),
                                 paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/w_j_%1").arg(n), 1), 23,
                                 &error)) {
            problems << QStringLiteral("模板文件已损坏：%1").arg(QFileInfo(photos.cell(r, kMoviePackage)).fileName());
            qWarning().noquote() << photos.cell(r, kMoviePackage) << error;
        }
        expanded << n;
    }
    // The folder prefix is set only when some instance has been numbered, that is, when the
    // counter is neither empty nor "0".
    if (!main.text(kCounter).isEmpty() && main.text(kCounter) != QLatin1String("0"))
        importWindow.setText(kFolderPrefix, paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_")));
    // The ending template is always expanded afresh, whether or not any photo needed a movie.
    const QString ending = instances + QStringLiteral("tp_wjj_zuihou/");
    removeTree(ending);
    QDir().mkpath(ending);
    QString error;
    if (!package::expandFile(paths.path(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar")),
                             paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_zuihou/w_j_zuihou"), 1), 23, &error)) {
        problems << QStringLiteral("结束模板已损坏，无法载入。");
        qWarning().noquote() << "wj_1.rar" << error;
    }
    return problems;
}

}  // namespace kvm::matching

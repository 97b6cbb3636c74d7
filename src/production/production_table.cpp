/*
 * Derives the production's template list from the main board's photo table. Folders 1 through the
 * value of Edit_mobanleijia_sum are visited in order, and the first photo row whose folder column
 * names a folder supplies that template's data. All three public functions loop and skip in the
 * same way, so the frame counts and folder numbers line up with the rows buildProductionTable
 * writes.
 */
#include "production/production_table.h"

#include "core/board.h"
#include "core/work_paths.h"
#include "album/photo_columns.h"

namespace kvm {

namespace {

// The first photo row of template folder n: it carries the folder's template.
int firstRowOfFolder(const Table& photos, int n) {
    // This is a linear scan per folder, so the whole walk costs rows × folders.
    for (int r = 0; r < photos.count(); ++r)
        if (photos.cell(r, photos::kFolder) == QString::number(n)) return r;
    // -1 means the folder has no photos and is skipped.
    return -1;
}

}  // namespace

std::vector<int> templateFrameCounts(const Board& main) {
    std::vector<int> frames;
    const Table* photos = main.findTable(photos::kPhotoTable);
    // Without a photo table the result is empty instead of an error.
    if (!photos) return frames;
    // Non-numeric text gives 0 from toInt, and with 0 the loop visits no folders.
    const int folders = main.text(QStringLiteral("Edit_mobanleijia_sum")).toInt();
    for (int n = 1; n <= folders; ++n) {
        const int row = firstRowOfFolder(*photos, n);
        if (row >= 0) frames.push_back(photos->cell(row, photos::kFrameCount).toInt());
    }
    return frames;
}

std::vector<int> playedTemplateFolders(const Board& main) {
    std::vector<int> folders;
    const Table* photos = main.findTable(photos::kPhotoTable);
    if (!photos) return folders;
    const int count = main.text(QStringLiteral("Edit_mobanleijia_sum")).toInt();
    for (int n = 1; n <= count; ++n)
        if (firstRowOfFolder(*photos, n) >= 0) folders.push_back(n);
    return folders;
}

int buildProductionTable(Board& main, Board& production, const WorkPaths& paths) {
    Table& table = production.table(kProductionTable);
    Table& copy = production.table(kProductionTableCopy);
    table.clear();
    copy.clear();
    const Table& photos = main.table(photos::kPhotoTable);
    const int folders = main.text(QStringLiteral("Edit_mobanleijia_sum")).toInt();
    int frames = 0;
    for (int n = 1; n <= folders; ++n) {
        const int row = firstRowOfFolder(photos, n);
        if (row < 0) continue;
        const QString folder = QString::number(n);
        // The first cell numbers the rows 1, 2, … with no gaps, even when folders are skipped:
        // photos in folders 1 and 3 give rows 1 and 2.
        table.addRow({QString::number(table.count() + 1), folder, photos.cell(row, photos::kTemplateNumber),
                      photos.cell(row, photos::kTemplatePhotoCount), photos.cell(row, photos::kMoviePackage),
                      photos.cell(row, photos::kOrientationList), photos.cell(row, photos::kPictureNameList),
                      photos.cell(row, photos::kFrameCount),
                      paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/w_j_%1").arg(folder), 1)});
        frames += photos.cell(row, photos::kFrameCount).toInt();
    }
    // The copy is filled only after the table is complete, so the two hold identical rows.
    for (int r = 0; r < table.count(); ++r) copy.addRow(table.row(r));
    return frames;
}

}  // namespace kvm

/*
 * Keeps the files on disk in step with the numbered rows of a media table when rows are reordered,
 * swapped or deleted. Column 0 of each row holds its number, which names its tile picture; photo
 * rows also name an instance folder. Every file change goes through one Renamer: each file that
 * changes number is first parked under a temporary name and then moved to its new one, so no
 * rename lands on a name still in use, and any failure undoes all renames and restores the table
 * rows. Only after every rename succeeds are the cells, the folder counter and the derived lists
 * rewritten and deleted files removed.
 */
#include "photos/media_renumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

#include "album/media_lists.h"
#include "core/board.h"
#include "core/folder_ops.h"
#include "core/work_paths.h"
#include "album/row_reorder.h"
#include "album/photo_columns.h"
#include "photos/photo_import.h"
#include "templates/matching.h"

namespace kvm::panels {

namespace {

// Relative to WorkPaths; holds the instance folders tp_wjj_<n>, one for each folder number in use.
const QString kInstanceFolder = QStringLiteral("smxcwjj/tp_wjj/tp_wjj/");

// Tile pictures of a kind: "<folder><stem><n>" plus an extension.
struct TileNames {
    QString folder;  // relative, with a trailing "/"
    QString stem;    // "tp_slt_1_" ...
};

TileNames tileNames(MediaKind kind) {
    // Photos use set 1, Music set 2 and the remaining kind, Lyrics, set 3.
    const int n = kind == MediaKind::Photos ? 1 : kind == MediaKind::Music ? 2 : 3;
    return {QStringLiteral("smxcwjj/tp_wj/tp_slt_%1/").arg(n), QStringLiteral("tp_slt_%1_").arg(n)};
}

QString itemNoun(MediaKind kind) {
    switch (kind) {
        case MediaKind::Photos: return QStringLiteral("相片");
        case MediaKind::Music: return QStringLiteral("音乐");
        case MediaKind::Lyrics: return QStringLiteral("歌词");
    }
    return QString();
}

bool present(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a link whose target is gone is caught by isSymLink; such
    // a link still blocks a rename onto its name.
    return info.exists() || info.isSymLink();
}

int positiveNumber(const QString& text) {
    long long value = 0;
    // Anything that is not a decimal in 1..1000000000 gives 0, which stands for "no number"
    // throughout; the upper bound keeps the cast to int in range.
    if (!parseDecimal(text, &value) || value <= 0 || value > 1000000000) return 0;
    return static_cast<int>(value);
}

// Renames that can be taken back: every rename done is remembered, and a
// failure undoes them all, newest first. A rename never replaces anything.
class Renamer {
public:
    enum Result { Moved, Missing, Failed };

    Result move(const QString& from, const QString& to) {
        // Missing is not a failure: an item with no file on disk is simply skipped. Only a failed
        // rename records its pair for the error message.
        if (!present(from)) return Missing;
        if (present(to) || !QDir().rename(from, to)) {
            failedFrom_ = from;
            failedTo_ = to;
            return Failed;
        }
        done_.push_back({from, to});
        return Moved;
    }

    // Returns the files that could not be put back.
    QStringList undo() {
        QStringList stuck;
        for (auto it = done_.rbegin(); it != done_.rend(); ++it)
            if (present(it->second) && !present(it->first) && QDir().rename(it->second, it->first)) continue;
            else stuck << QDir::toNativeSeparators(it->first);
        done_.clear();
        return stuck;
    }

    const QString& failedFrom() const { return failedFrom_; }
    const QString& failedTo() const { return failedTo_; }

private:
    std::vector<std::pair<QString, QString>> done_;
    QString failedFrom_;
    QString failedTo_;
};

QStringList tileExtensions(const WorkPaths& paths) {
    // Tiles are kept under the stored extension between loads and under the
    // loading extension while one is shown; either may be on disk.
    QStringList extensions;
    // Fields 4 and 6; a repeated extension is dropped so the same path is not moved twice.
    for (int field : {4, 6}) {
        const QString e = paths.extension(field);
        if (!extensions.contains(e)) extensions << e;
    }
    return extensions;
}

// New folder number for every old one: folders in use, in order of first use
// by the photo table, become 1, 2, 3 ...; folders no row uses keep their
// relative order behind them, so nothing on disk is lost or overwritten.
// Folders in `gone` are leaving the album and get no number.
std::map<int, int> folderNumbers(const Table& photos, int counter, int* total, const std::set<int>& gone = {}) {
    std::map<int, int> renumbered;
    int next = 0;
    for (int r = 0; r < photos.count(); ++r) {
        const int f = positiveNumber(photos.cell(r, photos::kFolder));
        // Example: folder cells 3, 1, 3, 5 with counter 6 give 3→1, 1→2, 5→3, then the unused 2→4,
        // 4→5, 6→6, and a total of 6.
        if (f && !renumbered.count(f)) renumbered[f] = ++next;
    }
    // Unused folder numbers above counter are not in the map and are left alone.
    for (int f = 1; f <= counter; ++f)
        if (!renumbered.count(f) && !gone.count(f)) renumbered[f] = ++next;
    *total = next;
    return renumbered;
}

QString folderPath(const WorkPaths& paths, int n) {
    return paths.path(kInstanceFolder + QStringLiteral("tp_wjj_%1").arg(n));
}

// Two passes: the first parks every folder whose number changes, the second moves each parked
// folder to its new name, so a folder taking a number another folder still holds never collides
// with it.
bool renameFolders(Renamer& renamer, const WorkPaths& paths, const std::map<int, int>& renumbered) {
    const QString movieExtension = paths.extension(1);
    std::vector<std::pair<int, int>> moved;
    for (const auto& [from, to] : renumbered) {
        if (from == to) continue;
        // The parked name depends only on the old number, so both passes build the same name for a
        // folder.
        const QString parked = paths.path(kInstanceFolder + QStringLiteral("%1_tp_wjj_%1").arg(from));
        const Renamer::Result r = renamer.move(folderPath(paths, from), parked);
        if (r == Renamer::Failed) return false;
        if (r == Renamer::Moved) moved.push_back({from, to});
    }
    for (const auto& [from, to] : moved) {
        const QString parked = paths.path(kInstanceFolder + QStringLiteral("%1_tp_wjj_%1").arg(from));
        // The movie file inside is named after the folder number, so it is renamed to the new
        // number before the folder takes its new name.
        if (renamer.move(parked + QStringLiteral("/w_j_%1").arg(from) + movieExtension,
                         parked + QStringLiteral("/w_j_%1").arg(to) + movieExtension) == Renamer::Failed ||
            renamer.move(parked, folderPath(paths, to)) == Renamer::Failed)
            return false;
    }
    return true;
}

// oldNumbers[p] is the number the row now at position p had before.
bool renameTiles(Renamer& renamer, const WorkPaths& paths, MediaKind kind, const std::vector<int>& oldNumbers) {
    // Same two-pass parking as the folders. Example: oldNumbers 2, 1, 3: tiles 2 and 1 are parked,
    // then parked 2 becomes tile 1 and parked 1 becomes tile 2; tile 3 is already in place and
    // untouched.
    const TileNames names = tileNames(kind);
    const QStringList extensions = tileExtensions(paths);
    auto tile = [&](int n, const QString& e) { return paths.path(names.folder + names.stem + QString::number(n)) + e; };
    auto parked = [&](int n, const QString& e) {
        return paths.path(names.folder + QStringLiteral("%1_").arg(n) + names.stem + QString::number(n)) + e;
    };
    std::vector<std::pair<int, QString>> moved;  // (position, extension)
    for (int p = 0; p < static_cast<int>(oldNumbers.size()); ++p) {
        const int k = oldNumbers[static_cast<size_t>(p)];
        if (k == p + 1) continue;
        for (const QString& e : extensions) {
            const Renamer::Result r = renamer.move(tile(k, e), parked(k, e));
            if (r == Renamer::Failed) return false;
            // Only tiles that were actually parked, per extension, are moved back in the second
            // pass.
            if (r == Renamer::Moved) moved.push_back({p, e});
        }
    }
    for (const auto& [p, e] : moved)
        if (renamer.move(parked(oldNumbers[static_cast<size_t>(p)], e), tile(p + 1, e)) == Renamer::Failed)
            return false;
    return true;
}

std::vector<QStringList> rowsOf(const Table& table) {
    std::vector<QStringList> rows;
    for (int r = 0; r < table.count(); ++r) rows.push_back(table.row(r));
    return rows;
}

void restoreRows(Table& table, const std::vector<QStringList>& rows) {
    // onChanged is detached while the table is cleared and refilled, then called once when all
    // rows are back.
    auto notify = std::move(table.onChanged);
    table.onChanged = nullptr;
    table.clear();
    for (const QStringList& row : rows) table.addRow(row);
    table.onChanged = std::move(notify);
    if (table.onChanged) table.onChanged();
}

}  // namespace

QString masterTable(MediaKind kind) {
    switch (kind) {
        case MediaKind::Photos: return photos::kPhotoTable;
        case MediaKind::Music: return audio::kMusicTable;
        case MediaKind::Lyrics: return audio::kLyricTable;
    }
    return QString();
}

bool renumberAfterReorder(Board& main, const WorkPaths& paths, MediaKind kind, QString* problem) {
    Table& master = main.table(masterTable(kind));
    const int n = master.count();

    std::vector<int> oldNumbers;
    std::vector<int> order;
    for (int r = 0; r < n; ++r) {
        // After a reorder each row still carries its old number; the 0-based list must satisfy
        // isPermutation, or nothing is renamed.
        const int k = positiveNumber(master.cell(r, 0));
        oldNumbers.push_back(k);
        order.push_back(k - 1);
    }
    if (!isPermutation(order, n)) {
        if (problem) *problem = QStringLiteral("%1的序号不完整，无法调整顺序。").arg(itemNoun(kind));
        return false;
    }

    Renamer renamer;
    std::map<int, int> renumbered;
    int folderTotal = 0;
    int counter = 0;
    bool ok = true;
    if (kind == MediaKind::Photos) {
        // Only photos have instance folders; counter is the highest folder number folderNumbers
        // considers.
        counter = positiveNumber(main.text(matching::kCounter));
        renumbered = folderNumbers(master, counter, &folderTotal);
        ok = renameFolders(renamer, paths, renumbered);
    }
    // Tiles are renamed only when the folders succeeded; both share one Renamer, so a failure in
    // either undoes both.
    ok = ok && renameTiles(renamer, paths, kind, oldNumbers);
    if (!ok) {
        // failedFrom and failedTo are untouched by undo, so the message still names the rename
        // that failed.
        const QStringList stuck = renamer.undo();
        if (problem) {
            *problem = QStringLiteral("无法把“%1”改名为“%2”，%3的顺序没有改变。")
                           .arg(QDir::toNativeSeparators(renamer.failedFrom()),
                                QDir::toNativeSeparators(renamer.failedTo()), itemNoun(kind));
            if (!stuck.isEmpty())
                *problem += QStringLiteral("\n以下文件未能恢复原名：\n") + stuck.join(QLatin1Char('\n'));
        }
        return false;
    }

    // Table cells are rewritten only now, after every rename on disk has gone through.
    if (kind == MediaKind::Photos) {
        for (int r = 0; r < n; ++r) {
            const int f = positiveNumber(master.cell(r, photos::kFolder));
            if (f) master.setCell(r, photos::kFolder, QString::number(renumbered.at(f)));
        }
        // The counter only grows here: the total can exceed it when rows use folder numbers above
        // it.
        if (folderTotal > counter) main.setNumber(matching::kCounter, folderTotal);
        photos::rebuildPhotoList(main);
    } else {
        // Non-photo rows are numbered by position, matching the tiles renamed to p + 1.
        for (int r = 0; r < n; ++r) master.setCell(r, 0, QString::number(r + 1));
        if (kind == MediaKind::Music)
            audio::rebuildMusicList(main);
        else
            audio::rebuildLyricList(main);
    }
    return true;
}

bool reorderMedia(Board& main, const WorkPaths& paths, MediaKind kind, const std::vector<int>& order,
                  QString* problem) {
    if (order.empty()) return true;
    Table& master = main.table(masterTable(kind));
    if (!isPermutation(order, master.count())) {
        if (problem) *problem = QStringLiteral("%1的新顺序无效，顺序没有改变。").arg(itemNoun(kind));
        return false;
    }
    // A snapshot of the rows, so a failed rename puts the table back in its old order; the files
    // were already put back by renumberAfterReorder.
    const std::vector<QStringList> before = rowsOf(master);
    applyOrder(master, order);
    if (renumberAfterReorder(main, paths, kind, problem)) return true;
    restoreRows(master, before);
    return false;
}

bool swapMedia(Board& main, const WorkPaths& paths, MediaKind kind, int a, int b, QString* problem) {
    const int n = main.table(masterTable(kind)).count();
    if (a < 0 || b < 0 || a >= n || b >= n) {
        if (problem) *problem = QStringLiteral("要交换的%1不存在。").arg(itemNoun(kind));
        return false;
    }
    if (a == b) return true;
    // The identity order with two entries swapped; for n = 4, a = 1, b = 3 it is 0, 3, 2, 1.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
    return reorderMedia(main, paths, kind, order, problem);
}

namespace {

// A name beside `path` that nothing holds yet, for a file on its way out.
QString outgoingName(const QString& path) {
    const QFileInfo info(path);
    // Returns at the first free index, e.g. shanchu_1_<name> when shanchu_0_<name> is taken.
    for (int i = 0;; ++i) {
        const QString candidate =
            info.path() + QStringLiteral("/shanchu_%1_").arg(i) + info.fileName();
        if (!present(candidate)) return candidate;
    }
}

}  // namespace

bool deleteMediaRows(Board& main, const WorkPaths& paths, MediaKind kind, std::vector<int> rows, QString* problem,
                     const std::vector<FileReplacement>& replacements) {
    Table& master = main.table(masterTable(kind));
    const int n = master.count();
    // Sorted and without duplicates, so rows can be deleted from the back and the bounds checked
    // by the first and last alone.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Replacements alone, with no rows deleted, still go through the renames.
    if (rows.empty() && replacements.empty()) return true;
    std::vector<int> order;
    for (int r = 0; r < n; ++r) order.push_back(positiveNumber(master.cell(r, 0)) - 1);
    if (!isPermutation(order, n) || (!rows.empty() && (rows.front() < 0 || rows.back() >= n))) {
        if (problem) *problem = QStringLiteral("%1的序号不完整，无法删除。").arg(itemNoun(kind));
        return false;
    }

    const std::vector<QStringList> before = rowsOf(master);
    const QString counterBefore = main.text(matching::kCounter);
    const int counter = kind == MediaKind::Photos ? positiveNumber(counterBefore) : 0;

    // Which tiles and instance folders leave with the rows.
    std::vector<int> goneNumbers;
    std::set<int> goneFolders;
    // Numbers and folders are read before deletion, while the indices in rows still refer to the
    // original table.
    for (int r : rows) {
        goneNumbers.push_back(positiveNumber(master.cell(r, 0)));
        if (kind == MediaKind::Photos)
            if (const int f = positiveNumber(master.cell(r, photos::kFolder))) goneFolders.insert(f);
    }
    {
        auto notify = std::move(master.onChanged);
        master.onChanged = nullptr;
        // Deleting from the highest index down keeps the lower indices valid.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) master.deleteRow(*it);
        master.onChanged = std::move(notify);
    }
    // A folder still used by a remaining row is not gone. For music and lyrics the set is empty,
    // so this does nothing.
    for (int r = 0; r < master.count(); ++r) goneFolders.erase(positiveNumber(master.cell(r, photos::kFolder)));

    // Whatever goes is first moved out of the way, so a failure later can
    // still put it back; it is deleted only once every rename went through.
    Renamer renamer;
    std::vector<QString> outgoingFiles;
    std::vector<QString> outgoingFolders;
    // Moved paths are kept for removal after success; Missing counts as success with nothing to
    // remove.
    auto moveOut = [&](const QString& path, std::vector<QString>& into) {
        const QString to = outgoingName(path);
        const Renamer::Result r = renamer.move(path, to);
        if (r == Renamer::Moved) into.push_back(to);
        return r != Renamer::Failed;
    };
    bool ok = true;
    const TileNames names = tileNames(kind);
    // Once ok is false, && skips all further moves, so the first failure stays the one reported.
    for (int k : goneNumbers)
        for (const QString& e : tileExtensions(paths))
            ok = ok && moveOut(paths.path(names.folder + names.stem + QString::number(k)) + e, outgoingFiles);
    for (int f : goneFolders) ok = ok && moveOut(folderPath(paths, f), outgoingFolders);
    for (const FileReplacement& rep : replacements) {
        ok = ok && moveOut(rep.target, outgoingFiles);
        // The prepared file must really be there: Missing counts as a failure here, unlike in
        // moveOut.
        ok = ok && renamer.move(rep.prepared, rep.target) == Renamer::Moved;
    }

    std::map<int, int> renumbered;
    int folderTotal = 0;
    if (ok && kind == MediaKind::Photos) {
        // Gone folders are passed so they get no new number and their numbers are freed.
        renumbered = folderNumbers(master, counter, &folderTotal, goneFolders);
        ok = renameFolders(renamer, paths, renumbered);
    }
    std::vector<int> oldNumbers;
    // The remaining rows carry old numbers with gaps, e.g. 1, 3, 4 after deleting row 2;
    // renameTiles then moves tile 3 to 2 and tile 4 to 3, into names already moved out.
    for (int r = 0; r < master.count(); ++r) oldNumbers.push_back(positiveNumber(master.cell(r, 0)));
    ok = ok && renameTiles(renamer, paths, kind, oldNumbers);

    if (!ok) {
        const QStringList stuck = renamer.undo();
        // Restoring the rows also calls onChanged once, which covers the deletion made with it
        // detached.
        restoreRows(master, before);
        if (problem) {
            *problem = QStringLiteral("无法把“%1”改名为“%2”，%3没有删除。")
                           .arg(QDir::toNativeSeparators(renamer.failedFrom()),
                                QDir::toNativeSeparators(renamer.failedTo()), itemNoun(kind));
            if (!stuck.isEmpty())
                *problem += QStringLiteral("\n以下文件未能恢复原名：\n") + stuck.join(QLatin1Char('\n'));
        }
        return false;
    }

    // Real deletion happens only now, when every rename has succeeded.
    for (const QString& file : outgoingFiles) QFile::remove(file);
    for (const QString& folder : outgoingFolders) removeTree(folder);
    if (kind == MediaKind::Photos) {
        for (int r = 0; r < master.count(); ++r) {
            const int f = positiveNumber(master.cell(r, photos::kFolder));
            if (f && renumbered.count(f)) master.setCell(r, photos::kFolder, QString::number(renumbered.at(f)));
        }
        // Example: counter 6 with two folders gone and a total of 4 gives 4.
        main.setNumber(matching::kCounter,
                       std::max(folderTotal, counter - static_cast<int>(goneFolders.size())));
        photos::rebuildPhotoList(main);
    } else {
        for (int r = 0; r < master.count(); ++r) master.setCell(r, 0, QString::number(r + 1));
        if (kind == MediaKind::Music)
            audio::rebuildMusicList(main);
        else
            audio::rebuildLyricList(main);
    }
    // The onChanged detached during deletion is called once here, after the lists are rebuilt.
    if (master.onChanged) master.onChanged();
    return true;
}

}  // namespace kvm::panels

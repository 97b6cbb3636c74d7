/*
 * Deletes songs and lyrics from the main board. A single deletion goes through deleteOne: it
 * snapshots the four binding tables, unbinds the row on its own side, then hands the row to
 * panels::deleteMediaRows, restoring the snapshot if that fails. Deleting a whole area first swaps
 * its tile folder for an empty one through emptyTileFolder. Only after that does it clear the
 * tables and reset the other side's binding cells to kNoValue, so a folder that cannot be emptied
 * leaves the board untouched.
 */
#include "media/media_deletion.h"

#include <QDir>
#include <QFileInfo>

#include "album/binding.h"
#include "lyrics/lrc_reader.h"
#include "album/media_lists.h"
#include "core/board.h"
#include "core/board_snapshot.h"
#include "core/folder_ops.h"
#include "core/work_paths.h"
#include "photos/media_renumber.h"

namespace kvm::audio {

namespace {

const QStringList kBindingTables{kMusicTable, kMusicList, kLyricTable, kLyricList};

bool deleteOne(Board& main, const WorkPaths& paths, panels::MediaKind kind, int row, QString* problem) {
    const Table& table = main.table(panels::masterTable(kind));
    // An out-of-range row returns false without writing *problem.
    if (row < 0 || row >= table.count()) return false;
    // The binding changes on the other side are put back too when the
    // files cannot follow.
    BoardSnapshot before(main, kBindingTables);
    // Unbinding runs while `row` still indexes the entry being deleted.
    if (kind == panels::MediaKind::Music)
        unbindSong(main, row);
    else
        unbindLyric(main, row);
    // Unbinding changes cells on both sides, so both lists are refreshed after a successful
    // delete.
    if (panels::deleteMediaRows(main, paths, kind, {row}, problem)) {
        refreshMusicListBindings(main);
        refreshLyricListBindings(main);
        return true;
    }
    // The restore puts back the unbinding changes made above.
    before.restore();
    return false;
}

// Swaps the tile folder for an empty one; the old one is deleted only once
// the new one stands.
bool emptyTileFolder(const WorkPaths& paths, const QString& relative, QString* problem) {
    const QString folder = paths.path(relative);
    QString parked;
    // The first free suffix is taken; for example, "tp_slt_2_shanchu_0" is used, or "_1" if that
    // name already exists.
    for (int i = 0;; ++i) {
        parked = folder + QStringLiteral("_shanchu_%1").arg(i);
        if (!QFileInfo::exists(parked)) break;
    }
    const bool existed = QFileInfo::exists(folder);
    // Renaming rather than deleting keeps the old tiles whole until a new folder stands.
    if (existed && !QDir().rename(folder, parked)) {
        if (problem) *problem = QStringLiteral("无法清空工作文件夹“%1”，没有删除。").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!createFolderPatiently(folder, 5)) {
        // A partly made folder is removed and the old one renamed back, so the tiles return to
        // where they were.
        if (existed) {
            QDir(folder).removeRecursively();
            QDir().rename(parked, folder);
        }
        if (problem) *problem = QStringLiteral("无法清空工作文件夹“%1”，没有删除。").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (existed) removeTree(parked);
    return true;
}

}  // namespace

bool deleteSong(Board& main, const WorkPaths& paths, int row, QString* problem) {
    return deleteOne(main, paths, panels::MediaKind::Music, row, problem);
}

bool deleteLyric(Board& main, const WorkPaths& paths, int row, QString* problem) {
    if (!deleteOne(main, paths, panels::MediaKind::Lyrics, row, problem)) return false;
    // The timed lyric table goes only once no lyric is left.
    if (main.table(kLyricTable).count() == 0) main.table(kTimedLyricTable).clear();
    return true;
}

bool deleteAllSongs(Board& main, const WorkPaths& paths, QString* problem) {
    // The folder is emptied before any table changes, so a failure leaves the board as it was.
    if (!emptyTileFolder(paths, QStringLiteral("smxcwjj/tp_wj/tp_slt_2"), problem)) return false;
    main.table(kMusicTable).clear();
    main.table(kMusicList).clear();
    Table& lyrics = main.table(kLyricTable);
    for (int j = 0; j < lyrics.count(); ++j) {
        lyrics.setCell(j, kLyricToken, kNoValue);
        lyrics.setCell(j, kLyricSongName, kNoValue);
    }
    refreshLyricListBindings(main);
    return true;
}

bool deleteAllLyrics(Board& main, const WorkPaths& paths, QString* problem) {
    if (!emptyTileFolder(paths, QStringLiteral("smxcwjj/tp_wj/tp_slt_3"), problem)) return false;
    main.table(kLyricTable).clear();
    main.table(kLyricList).clear();
    main.table(kTimedLyricTable).clear();
    Table& music = main.table(kMusicTable);
    for (int s = 0; s < music.count(); ++s) {
        music.setCell(s, kMusicToken, kNoValue);
        music.setCell(s, kMusicLyricName, kNoValue);
    }
    refreshMusicListBindings(main);
    return true;
}

}  // namespace kvm::audio

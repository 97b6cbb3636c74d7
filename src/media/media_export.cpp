#include "media/media_export.h"

#include <QFile>
#include <QFileInfo>

#include "core/board.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "album/media_lists.h"
#include "core/native_path.h"

namespace kvm::audio {

namespace {

// Music and lyric tables keep name, type and path in the same columns.
static_assert(int(kMusicName) == int(kLyricName) && int(kMusicType) == int(kLyricType) &&
              int(kMusicPath) == int(kLyricPath));

void copyRow(const Table& table, int row, const QString& folder) {
    // The target name comes from the user's file name; only a plain name may
    // decide where in the export folder the copy goes.
    const QString name = table.cell(row, kMusicName) + table.cell(row, kMusicType);
    if (!isPlainFileName(name)) return;
    const QString target = folder + name;
    const QString source = table.cell(row, kMusicPath);
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return;
    QFile::remove(target);
    copyNative(source, target);
}

}  // namespace

void copyRowsToExportFolders(const Table& table, const WorkPaths& paths, const QStringList& everyRowFolders,
                             const QString& firstRowFolder) {
    if (table.count() == 0) return;
    for (const QString& f : everyRowFolders) {
        const QString folder = paths.path(f);
        if (!QFileInfo(folder).isDir()) continue;
        for (int r = 0; r < table.count(); ++r) copyRow(table, r, folder);
    }
    const QString first = paths.path(firstRowFolder);
    if (!firstRowFolder.isEmpty() && QFileInfo(first).isDir()) copyRow(table, 0, first);
}

void copyMusicToExportFolders(Board& main, const WorkPaths& paths) {
    copyRowsToExportFolders(main.table(kMusicTable), paths, {QStringLiteral("yinyue/"), QStringLiteral("mp3/")},
                            QStringLiteral("file/"));
}

void copyLyricsToExportFolders(Board& main, const WorkPaths& paths) {
    copyRowsToExportFolders(main.table(kLyricTable), paths, {QStringLiteral("geci/"), QStringLiteral("lrc/")},
                            QStringLiteral("file/"));
}

}  // namespace kvm::audio

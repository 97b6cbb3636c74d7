/*
 * Prepares the file side of a make command: it checks that photos were added and that the chosen
 * name lies outside the working folders, and creates the folder for an image sequence. It then
 * copies the photo bitmaps and the last photo, song and lyric entries into export folders, and
 * derives the output path and shown name. The kind string picks the start folder and the extension
 * through small helpers, which the save dialog's proposed name also uses. A non-empty message in
 * the returned MakeOutput means the run must not start.
 */
#include "production/make_output.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/board.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "album/photo_columns.h"

namespace kvm {

// Every kind other than VCD and SVCD, including AVI, MP4 and XLTP, gets the DVD start folder.
QString startFolderFor(const QString& kind) {
    if (kind == QLatin1String("VCD")) return QStringLiteral("start vcd/");
    if (kind == QLatin1String("SVCD")) return QStringLiteral("start svcd/");
    return QStringLiteral("start dvd/");
}

// XLTP gets no extension because its chosen name is a folder; VCD, SVCD, DVD and any unknown kind
// get ".mpg".
QString extensionFor(const QString& kind) {
    if (kind == QLatin1String("AVI")) return QStringLiteral(".avi");
    if (kind == QLatin1String("MP4")) return QStringLiteral(".mp4");
    if (kind == QLatin1String("XLTP")) return QString();
    return QStringLiteral(".mpg");
}

QString proposedAlbumName(const QString& folder, const QString& kind) {
    const QString base = QStringLiteral("我的相册");
    const QString ext = extensionFor(kind);
    const QDir dir(folder);
    // Names are tried from 1 to 999, and only the first has no number: for MP4 in a folder already
    // holding "我的相册.mp4", n = 2 gives "我的相册2.mp4".
    for (int n = 1; n < 1000; ++n) {
        const QString name = (n == 1 ? base : base + QString::number(n)) + ext;
        if (!QFileInfo::exists(dir.filePath(name))) return name;
    }
    // Once all 999 names are taken, the unnumbered name is returned.
    return base + ext;
}

namespace {

// The name is appended to the folder with no separator added. Nothing is copied when the source is
// empty, the folder is not a directory, or the name holds a '/'.
void copyInto(const QString& source, const QString& folder, const QString& name) {
    if (source.isEmpty() || !QFileInfo(folder).isDir() || name.contains(QLatin1Char('/'))) return;
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(folder + name);
    QFile::copy(source, folder + name);
}

}  // namespace

MakeOutput prepareMakeOutput(Board& main, const WorkPaths& paths, const MakeChoice& choice) {
    MakeOutput out;
    // This check runs before anything is written to disk, so an album without photos leaves no
    // folder or copies behind.
    if (main.table(photos::kPhotoTable).count() == 0) {
        out.message = QStringLiteral("没有添加相片文件！");
        return out;
    }
    // The clean-up at start and exit empties the working folders; an album
    // saved there would be reported as made and then deleted.
    if (isInsideWorkingFolders(paths, choice.chosenName)) {
        out.message = QStringLiteral("不能把相册保存在程序的工作文件夹中：%1\n程序启动和退出时会清空那里，请选择别的位置。")
                          .arg(QDir::toNativeSeparators(choice.chosenName));
        return out;
    }
    const bool sequence = choice.kind == QLatin1String("XLTP");
    if (sequence) {
        // An existing name is refused rather than written into.
        if (QFileInfo::exists(choice.chosenName)) {
            out.message = QStringLiteral("输入的文件名存在, 请更换保存的文件名！");
            return out;
        }
        if (!QDir().mkpath(choice.chosenName) || !QFileInfo(choice.chosenName).isDir()) {
            out.message = QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(choice.chosenName));
            return out;
        }
    }

    // The photo bitmaps of "pictrue/" go to the kind's start folder.
    const QString startFolder = paths.path(startFolderFor(choice.kind));
    QDirIterator bitmaps(paths.path(QStringLiteral("pictrue")), QDir::Files, QDirIterator::Subdirectories);
    while (bitmaps.hasNext()) {
        const QString file = bitmaps.next();
        // Only ".BMP" and ".bmp" endings are taken. Subfolders are walked as well, but each bitmap
        // lands flat under its bare file name, so equal names from different subfolders replace
        // one another.
        if (file.endsWith(QLatin1String(".BMP")) || file.endsWith(QLatin1String(".bmp")))
            copyInto(file, startFolder, QFileInfo(file).fileName());
    }
    // "run/" gets the last photo, song and lyric file of the album.
    const QString run = paths.path(QStringLiteral("run/"));
    struct Last {
        const char* table;
        int path, name, type;
    };
    // Each entry names a table and the columns of a row's path, name and extension; the song and
    // lyric tables use columns 3, 1 and 2.
    const Last lasts[] = {{"ListView_daoruxiangpian", photos::kPath, photos::kName, photos::kExtension},
                          {"ListView_daoru_yinyue", 3, 1, 2},
                          {"ListView_daoru_LRC", 3, 1, 2}};
    for (const Last& l : lasts) {
        const Table* t = main.findTable(QString::fromLatin1(l.table));
        // A missing or empty table is skipped. Only the last row r = count - 1 is copied, for
        // example row 4 of a five-row table.
        if (!t || t->count() == 0) continue;
        const int r = t->count() - 1;
        copyInto(t->cell(r, l.path), run, t->cell(r, l.name) + t->cell(r, l.type));
    }

    if (sequence) {
        // The output path is the first numbered picture inside the new folder: folder "…/我的相册2"
        // with format "JPG" gives "…/我的相册2/01.JPG".
        out.outputPath = QDir(choice.chosenName).filePath(QStringLiteral("01.") + choice.format);
        out.shownName = QFileInfo(choice.chosenName).fileName();
    } else {
        const QString ext = extensionFor(choice.kind);
        // A name typed with the extension does not get it twice.
        out.outputPath = choice.chosenName.endsWith(ext, Qt::CaseInsensitive) ? choice.chosenName : choice.chosenName + ext;
        const QString file = QFileInfo(out.outputPath).fileName();
        // This drops four characters, the length of ".mpg", ".avi" or ".mp4", so "trip.mp4" is
        // shown as "trip".
        out.shownName = file.left(file.size() - 4);
    }
    return out;
}

}  // namespace kvm

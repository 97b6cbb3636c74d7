/*
 * Copies each medium of an album that exists on disk into kind sub-folders of a target folder. It
 * rewrites the table cells naming those media to point at the copies, marks the data as collected
 * and writes the album file there. It returns that file's path, or an empty string with *error
 * set.
 */
#include "albumfile/album_collect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>

#include "albumfile/album_capture.h"
#include "albumfile/album_file.h"
#include "core/native_path.h"

namespace kvm::albumfile {

namespace {

// The sub-folder a medium goes to, by its kind.
QString kindFolder(const QString& file) {
    // The suffix is compared in lower case. Anything other than mp3, lrc or ksc, unknown kinds
    // included, goes to the photo folder.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("mp3")) return QStringLiteral("音乐");
    if (suffix == QLatin1String("lrc") || suffix == QLatin1String("ksc")) return QStringLiteral("歌词");
    return QStringLiteral("相片");
}

}  // namespace

QString collectAlbum(const AlbumData& album, const QString& folder, const QString& name, QString* error) {
    const QDir target(folder);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    const QString albumFile = target.filePath(name + QLatin1Char('.') + kAlbumSuffix);
    std::map<QString, QString> copies;  // medium -> its copy
    std::set<QString> taken;
    for (const QString& file : mediaFiles(album)) {
        // A missing medium is skipped, so its cells keep the old path.
        if (!nativeFileInfo(file).isFile) continue;  // left out, as opening would
        const QString sub = kindFolder(file);
        const QFileInfo info(file);
        // A name that is not UTF-8 is copied under its readable form.
        const QFileInfo named(readableFileName(file));
        QString relative = sub + QLatin1Char('/') + named.fileName();
        // Names are compared in lower case, so names differing only in case do not collide. A
        // second "a.jpg" becomes "a (2).jpg", and a third becomes "a (3).jpg".
        for (int n = 2; taken.count(relative.toLower()); ++n)
            relative = sub + QStringLiteral("/%1 (%2).%3").arg(named.completeBaseName()).arg(n).arg(named.suffix());
        taken.insert(relative.toLower());
        const QString copy = target.filePath(relative);
        QDir().mkpath(QFileInfo(copy).path());
        // When the copy would be the file itself, the remove and the copy are both skipped, so
        // collecting into a medium's own folder does not delete it.
        if (QFileInfo(copy).absoluteFilePath() != info.absoluteFilePath()) {
            // An older file at the target name is removed first, so it is replaced.
            QFile::remove(copy);
            if (!copyNative(file, copy)) {
                *error = QStringLiteral("无法把“%1”复制到“%2”。")
                             .arg(readablePath(file), QDir::toNativeSeparators(copy));
                // The function stops at the first failure; copies already made stay on disk.
                return {};
            }
        }
        copies[file] = copy;
    }

    AlbumData collected = album;
    collected.collected = true;
    for (auto& [board, state] : collected.boards)
        for (auto& [table, rows] : state.tables)
            for (QStringList& row : rows)
                for (QString& cell : row) {
                    // Only whole-cell matches in tables change; line lists and fields are not
                    // rewritten.
                    const auto copy = copies.find(cell);
                    if (copy != copies.end()) cell = copy->second;
                }
    collected.media.clear();
    // The media list is rebuilt from the copies, relative to the target folder, so locateMedia
    // finds them beside the album.
    for (const auto& [file, copy] : copies) collected.media.push_back({copy, target.relativeFilePath(copy)});
    // On a write failure, *error holds whatever writeAlbumFile set.
    if (!writeAlbumFile(albumFile, collected, error)) return {};
    return albumFile;
}

}  // namespace kvm::albumfile

/*
 * Small file-system helpers on QDir, QDirIterator and QFile; only createFolderPatiently reports
 * failure, and the others leave files they cannot remove without a word.
 */
#include "core/folder_ops.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace kvm {

void removeTree(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return;
    // QDir::removeRecursively does not follow symbolic links out of the tree.
    dir.removeRecursively();
}

bool isPurgedMediaName(const QString& fileName) {
    static const char* const forms[] = {".BMP", ".bmp", ".MP3", ".mp3", ".LRC", ".lrc", ".JPG", ".jpg"};
    // The extension runs from the last dot and includes it, so "a.b.jpg" gives ".jpg" and matches,
    // ".Jpg" matches no form, and a name without a dot is never purged.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    const QStringView ext = QStringView(fileName).mid(dot);
    for (const char* form : forms)
        if (ext == QLatin1String(form)) return true;
    return false;
}

void purgeMedia(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (isPurgedMediaName(it.fileName())) QFile::remove(file);
    }
}

void deleteFileIfPresent(const QString& path) {
    if (QFileInfo::exists(path)) QFile::remove(path);
}

bool createFolderPatiently(const QString& folder, int attempts, const std::function<void()>& pump) {
    // With attempts of zero or less the loop is skipped and only the final check runs; at the
    // default 20 the sleeps alone can add about half a second.
    for (int i = 0; i < attempts; ++i) {
        QDir().mkpath(folder);
        if (QFileInfo(folder).isDir()) return true;
        if (pump) pump();
        QThread::msleep(25);
    }
    return QFileInfo(folder).isDir();
}

}  // namespace kvm

/*
 * Keeps the program's per-user state as small text files in one folder: the path of the album a
 * recovery copy belongs to, and the list of recent albums. Every read goes through readLines and
 * every write through writeLines, so each file is UTF-8 with one entry per line, and a file that
 * cannot be read simply yields an empty list.
 */
#include "albumfile/album_state_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kvm::albumfile {

namespace {

QString stateFile(const QString& name) { return stateFolder() + name; }

QStringList readLines(const QString& file) {
    QFile f(file);
    // A file over 1 MiB is treated like one that cannot be opened and gives an empty list; blank
    // lines are dropped by the split.
    if (f.size() > 1024 * 1024 || !f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void writeLines(const QString& file, const QStringList& lines) {
    // The folder may not exist yet, so it is made first; QSaveFile writes beside the target and
    // replaces it only on commit, so an interrupted write leaves the old file whole.
    QDir().mkpath(stateFolder());
    QSaveFile f(file);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        f.commit();
    }
}

}  // namespace

QString stateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset or relative base falls back to .local/state under the home folder; the result ends
    // in a slash, which stateFile relies on when it appends a bare name.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base) + QStringLiteral("/Kalvimo2017/");
}

QString recoveryFile() { return stateFile(QStringLiteral("recovery.kvmalbum")); }

QString recoveredAlbumPath() {
    const QStringList lines = readLines(stateFile(QStringLiteral("recovery.txt")));
    return lines.isEmpty() ? QString() : lines.first();
}

void setRecoveredAlbumPath(const QString& albumPath) {
    writeLines(stateFile(QStringLiteral("recovery.txt")), {albumPath});
}

void removeRecovery() {
    QFile::remove(recoveryFile());
    QFile::remove(stateFile(QStringLiteral("recovery.txt")));
}

QStringList recentAlbums() {
    QStringList albums;
    for (const QString& line : readLines(stateFile(QStringLiteral("recent.txt"))))
        if (QFileInfo(line).isFile() && !albums.contains(line) && albums.size() < 8) albums << line;
    return albums;
}

void rememberAlbum(const QString& albumPath) {
    QStringList albums = recentAlbums();
    // Made absolute so one album reached by different relative paths is stored once; removing
    // before prepending moves it to the front, e.g. [b, a] with a remembered becomes [a, b].
    const QString path = QFileInfo(albumPath).absoluteFilePath();
    albums.removeAll(path);
    albums.prepend(path);
    writeLines(stateFile(QStringLiteral("recent.txt")), albums.mid(0, 8));
}

}  // namespace kvm::albumfile

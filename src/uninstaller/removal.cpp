/*
 * Decides which shortcuts, menu entries and icons in the user's folders belong to one program
 * folder, and deletes them. runRemoval keeps a fixed order: the folder must hold the executable,
 * its path must survive a write and read through the location record, and the installation must be
 * complete. Only then does planRemoval collect entries whose Exec program lies in the folder and
 * icons tagged with it, and carryOut deletes them. Every path comes from a Places value.
 */
#include "uninstaller/removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/ini_file.h"
#include "uninstaller/desktop_entry.h"

namespace kvm::uninstall {

namespace {

// Desktop entries are small; anything far larger is not one of ours.
constexpr qint64 kMaxEntryBytes = 256 * 1024;

// canonicalFilePath is empty for a path that does not exist, so such a path falls back to its
// cleaned absolute form and can still be compared.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString desktopFolder(const QString& home) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir"));
    if (!tool.isEmpty()) {
        QProcess p;
        p.start(tool, {QStringLiteral("DESKTOP")});
        // The tool gets three seconds. After a timeout, a crash or a non-zero exit it is killed
        // and ~/Desktop is used; a relative answer also falls back to ~/Desktop.
        if (p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            const QString answer = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
            if (QDir::isAbsolutePath(answer)) return QDir::cleanPath(answer);
        } else {
            p.kill();
            p.waitForFinished(1000);
        }
    }
    return home + QStringLiteral("/Desktop");
}

}  // namespace

Places placesFromEnvironment() {
    const QString home = QDir::cleanPath(QDir::homePath());
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG folders must be absolute; a relative XDG_DATA_HOME counts as unset.
    if (!QDir::isAbsolutePath(data)) data = home + QStringLiteral("/.local/share");
    data = QDir::cleanPath(data);
    Places places;
    places.desktopDir = desktopFolder(home);
    places.applicationsDir = data + QStringLiteral("/applications");
    places.iconThemeDir = data + QStringLiteral("/icons/hicolor");
    return places;
}

QString desktopShortcutPath(const Places& places) { return places.desktopDir + QLatin1Char('/') + shortcutFileName(); }
QString menuShortcutPath(const Places& places) { return places.applicationsDir + QLatin1Char('/') + shortcutFileName(); }
QString programGroupPath(const Places& places) { return places.applicationsDir + QLatin1Char('/') + groupFolderName(); }

QStringList iconPaths(const Places& places) {
    QStringList out;
    for (const QString& size : iconSizes())
        out << places.iconThemeDir + QLatin1Char('/') + size + QStringLiteral("/apps/") + iconFileName();
    return out;
}

QString programFolderFrom(const QString& dir) {
    QString folder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // The trailing slash matters because isProgramFolder and isCompleteInstallation append file
    // names directly to this folder.
    if (!folder.endsWith(QLatin1Char('/'))) folder.append(QLatin1Char('/'));
    return folder;
}

bool isInsideFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    QString base = resolved(folder);
    // The added slash keeps a sibling such as /opt/kv2/x from counting as inside /opt/kv.
    if (!base.endsWith(QLatin1Char('/'))) base.append(QLatin1Char('/'));
    return resolved(path).startsWith(base);
}

bool isOurEntry(const QString& path, const QString& programFolder) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxEntryBytes) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString exec = desktopEntryValue(f.readAll(), QStringLiteral("Exec"));
    bool ok = false;
    const QStringList args = splitExec(exec, &ok);
    // The Exec program must be an absolute path. A bare command name or an unterminated quote
    // never makes an entry ours.
    if (!ok || args.isEmpty() || !QDir::isAbsolutePath(args.first())) return false;
    return isInsideFolder(args.first(), programFolder);
}

bool isOurIcon(const QString& path, const QString& programFolder) {
    if (!QFileInfo(path).isFile()) return false;
    QImageReader reader(path, "png");
    if (!reader.canRead()) return false;
    const QString named = reader.text(iconFolderKey());
    // Both sides are resolved, so the trailing slash of programFolder and symbolic links in either
    // path do not prevent a match. An icon without the text key never matches.
    return !named.isEmpty() && resolved(named) == resolved(programFolder);
}

bool isProgramFolder(const QString& programFolder) {
    const QFileInfo program(programFolder + programFileName());
    return program.isFile() && program.isExecutable();
}

bool isCompleteInstallation(const QString& programFolder) {
    for (const QString& name : {programFileName(), uninstallerFileName(), defaultPictureFile()})
        if (!QFileInfo(programFolder + name).isFile()) return false;
    return true;
}

QString locationRecordPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        // No private runtime folder: a fresh private folder for this run
        // rather than a fixed name in the shared temp folder.
        static QTemporaryDir fallback;
        dir = fallback.path();
    }
    return dir + QStringLiteral("/xiezaiKalvimo.ini");
}

QString roundTripLocation(const QString& recordPath, const QString& programFolder) {
    const QString section = QStringLiteral("weizhilujing");
    IniFile record;
    record.setValue(section, section, programFolder);
    QString readBack;
    if (record.save(recordPath)) {
        // The record is limited to owner read and write as soon as it exists.
        QFile::setPermissions(recordPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        readBack = IniFile::load(recordPath).value(section, section);
    }
    // QFileInfo::exists follows links and is false for a dangling one, so the symbolic-link test
    // makes sure such a record is removed too.
    if (QFileInfo::exists(recordPath) || QFileInfo(recordPath).isSymLink()) QFile::remove(recordPath);
    return readBack;
}

RemovalPlan planRemoval(const Places& places, const QString& programFolder) {
    RemovalPlan plan;
    for (const QString& shortcut : {desktopShortcutPath(places), menuShortcutPath(places)})
        if (isOurEntry(shortcut, programFolder)) plan.files << shortcut;
    const QString group = programGroupPath(places);
    const QFileInfo groupInfo(group);
    // A group folder that is a symbolic link is left alone. Otherwise each *.desktop file in it,
    // hidden ones included, is tested, and the folder is always planned for rmdir.
    if (groupInfo.isDir() && !groupInfo.isSymLink()) {
        const QDir dir(group);
        for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden))
            if (isOurEntry(entry.filePath(), programFolder)) plan.files << entry.filePath();
        plan.folders << group;
    }
    for (const QString& icon : iconPaths(places))
        if (isOurIcon(icon, programFolder)) plan.files << icon;
    return plan;
}

QStringList carryOut(const RemovalPlan& plan) {
    QStringList removed;
    for (const QString& file : plan.files)
        if (QFile::remove(file) || !QFileInfo(file).exists()) removed << file;
    // rmdir only removes an empty folder, so anything not ours keeps it.
    for (const QString& folder : plan.folders)
        if (QDir().rmdir(folder)) removed << folder;
    return removed;
}

RemovalResult runRemoval(const Places& places, const QString& programFolder, const QString& recordPath) {
    RemovalResult result;
    if (!isProgramFolder(programFolder)) {
        result.outcome = Outcome::NotProgramFolder;
        return result;
    }
    // The read-back value must equal programFolder exactly. It also becomes the folder the window
    // shows.
    const QString readBack = roundTripLocation(recordPath, programFolder);
    if (readBack != programFolder) {
        result.outcome = Outcome::RecordFailed;
        return result;
    }
    if (!isCompleteInstallation(programFolder)) {
        result.outcome = Outcome::Incomplete;
        return result;
    }
    result.outcome = Outcome::Removed;
    result.shownFolder = readBack;
    result.removed = carryOut(planRemoval(places, programFolder));
    return result;
}

}  // namespace kvm::uninstall

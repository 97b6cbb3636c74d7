#pragma once

#include <QString>
#include <QStringList>

namespace kvm::uninstall {

// File names of an installation, as scripts/install-desktop.sh lays it out.
inline QString programFileName() { return QStringLiteral("Kalvimo2017"); }
inline QString uninstallerFileName() { return QStringLiteral("Uninstaller"); }
inline QString defaultPictureFile() { return QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar"); }
inline QString shortcutFileName() { return QStringLiteral("Kalvimo2017.desktop"); }
inline QString groupFolderName() { return QStringLiteral("Kalvimo2017"); }
inline QString iconFileName() { return QStringLiteral("kalvimo2017.png"); }
inline QStringList iconSizes() { return {QStringLiteral("48x48"), QStringLiteral("256x256")}; }
// The PNG text key that names the program folder an icon was drawn for.
inline QString iconFolderKey() { return QStringLiteral("Kalvimo-Program-Folder"); }

// The user's folders that an installation writes into.
struct Places {
    QString desktopDir;       // the desktop folder
    QString applicationsDir;  // $XDG_DATA_HOME/applications, the Start menu
    QString iconThemeDir;     // $XDG_DATA_HOME/icons/hicolor
};

// From HOME and XDG_DATA_HOME, and `xdg-user-dir DESKTOP` when it answers
// (else ~/Desktop); the same rules as the install script.
Places placesFromEnvironment();

QString desktopShortcutPath(const Places& places);
QString menuShortcutPath(const Places& places);
QString programGroupPath(const Places& places);
QStringList iconPaths(const Places& places);

// The absolute, clean program folder with a trailing "/".
QString programFolderFrom(const QString& dir);
// True when `path` lies inside `folder` (both resolved through symbolic links
// where they exist).
bool isInsideFolder(const QString& path, const QString& folder);

// A desktop entry is ours when its Exec program lies inside the program folder.
bool isOurEntry(const QString& path, const QString& programFolder);
// An icon is ours when it is a PNG whose folder text names the program folder.
bool isOurIcon(const QString& path, const QString& programFolder);

// The Kalvimo2017 executable lies beside the Uninstaller.
bool isProgramFolder(const QString& programFolder);
// The program, the Uninstaller and the default picture are all present.
bool isCompleteInstallation(const QString& programFolder);

// The location record "xiezaiKalvimo.ini" in the user's private runtime folder.
QString locationRecordPath();
// Writes the folder into the record (section and key "weizhilujing"), reads
// it back from disk and deletes the file again whatever happened; returns the
// value read back, empty when the record could not be written or read.
QString roundTripLocation(const QString& recordPath, const QString& programFolder);

// What a removal deletes: files first, then folders that are empty by then.
struct RemovalPlan {
    QStringList files;
    QStringList folders;
};
RemovalPlan planRemoval(const Places& places, const QString& programFolder);
// Deletes what the plan names; returns what is gone afterwards.
QStringList carryOut(const RemovalPlan& plan);

enum class Outcome { Removed, NotProgramFolder, RecordFailed, Incomplete };
struct RemovalResult {
    Outcome outcome = Outcome::NotProgramFolder;
    QString shownFolder;  // the folder read back from the record
    QStringList removed;
};
// The whole "确定" procedure: folder test, location record, installation
// test, then the shortcuts, the program group and the icons.
RemovalResult runRemoval(const Places& places, const QString& programFolder, const QString& recordPath);

}  // namespace kvm::uninstall

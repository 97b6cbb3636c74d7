/*
 * Checks the uninstaller's parts one by one, then whole removal runs: splitting and quoting of
 * desktop-entry Exec fields, where the XDG places resolve, which entries and icons count as
 * belonging to a program folder, and the round trip of the location record. Each test builds a
 * throw-away HOME with UninstallHome before calling placesFromEnvironment, so every resolved place
 * lies inside it. InstalledFolder builds the program folder in a separate temporary tree.
 * installInto writes what an installation leaves behind. runRemoval is then judged by comparing
 * home.files() snapshots, so any file removed or left over shows up as a changed map.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "test_support.h"
#include "uninstaller/desktop_entry.h"
#include "uninstaller/program_icon.h"
#include "uninstaller/removal.h"
#include "uninstaller/uninstall_home.h"

namespace kvm::uninstall {
namespace {

using test::desktopEntry;
using test::UninstallHome;
using test::writeFile;

// An installed program folder, with a space and Chinese in its path.
class InstalledFolder {
public:
    // complete=false leaves out the default picture, which runRemoval reports as
    // Outcome::Incomplete. The program file is still made owner-executable, because a
    // non-executable one makes the folder no program folder at all.
    explicit InstalledFolder(bool complete = true) {
        // The canonical path resolves any symlink in the temporary location, so it equals the path
        // runRemoval reports back. The trailing slash lets folder_ serve as a prefix, e.g. folder_
        // + programFileName().
        folder_ = QFileInfo(dir_.path()).canonicalFilePath() + QStringLiteral("/我的 相册/Kalvimo2017/");
        writeFile(folder_ + programFileName(), "#!/bin/sh\n");
        QFile::setPermissions(folder_ + programFileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(folder_ + uninstallerFileName(), "#!/bin/sh\n");
        if (complete) writeFile(folder_ + defaultPictureFile(), "picture");
    }
    const QString& folder() const { return folder_; }
    QString program() const { return folder_ + programFileName(); }

private:
    // Owns the temporary tree, which is deleted with the object, so the folder lives as long as
    // the InstalledFolder.
    QTemporaryDir dir_;
    QString folder_;
};

TEST(UninstallDesktopEntry, ExecSplitsAsTheFormatSays) {
    struct Case {
        const char* exec;
        QStringList args;
        bool ok;
    };
    // Field codes such as %U and %f are dropped and %% becomes a single %, so the fourth case
    // yields /100% sure/p and --name=%c. Inside quotes a backslash keeps the next quote, dollar,
    // backtick or backslash literal. An unclosed quote still returns what was read, but with ok
    // false.
    const Case cases[] = {
        {"/opt/k/Kalvimo2017", {"/opt/k/Kalvimo2017"}, true},
        {"\"/opt/my k/Kalvimo2017\" %U", {"/opt/my k/Kalvimo2017"}, true},
        {"\"/a\\\"b/\\$c\\`d\\\\e\" --x", {"/a\"b/$c`d\\e", "--x"}, true},
        {"\"/100%% sure/p\" %f --name=%%c", {"/100% sure/p", "--name=%c"}, true},
        {"  /a   b  ", {"/a", "b"}, true},
        {"\"/never closed", {"/never closed"}, false},
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected flag proves that splitExec really sets it
        // instead of leaving it untouched.
        bool ok = !c.ok;
        EXPECT_EQ(splitExec(QString::fromUtf8(c.exec), &ok), c.args) << c.exec;
        EXPECT_EQ(ok, c.ok) << c.exec;
    }
}

TEST(UninstallDesktopEntry, QuotedPathsComeBackFromTheFile) {
    for (const QString& path : {QStringLiteral("/opt/Kalvimo2017/Kalvimo2017"), QStringLiteral("/home/u/我的 相册/Kalvimo2017"),
                               QStringLiteral("/x/a\"b`c$d\\e%f;g&h'i/Kalvimo2017")}) {
        // The spaces around '=' check that desktopEntryValue trims the key. The later [Desktop
        // Action New] group, with its own Exec, checks that only the [Desktop Entry] group is
        // read. The third path holds quote, backtick, dollar, backslash, percent and shell
        // characters that execFieldForPath must escape, so that splitExec gives back one argument
        // equal to the path.
        const QByteArray file = "# comment\n[Desktop Entry]\nName=x\nExec = " + execFieldForPath(path).toUtf8() +
                                "\n[Desktop Action New]\nExec=/usr/bin/other\n";
        bool ok = false;
        const QStringList args = splitExec(desktopEntryValue(file, QStringLiteral("Exec")), &ok);
        EXPECT_TRUE(ok) << path.toStdString();
        EXPECT_EQ(args, QStringList{path});
    }
    // Keys of other groups are not the entry's.
    EXPECT_TRUE(desktopEntryValue("[Desktop Action A]\nExec=/x\n", QStringLiteral("Exec")).isNull());
}

TEST(UninstallPlaces, FollowTheXdgRules) {
    // UninstallHome points HOME at a temporary folder and unsets XDG_DATA_HOME, so the expected
    // defaults are HOME-relative.
    UninstallHome home;
    Places places = placesFromEnvironment();
    EXPECT_EQ(places.desktopDir, home.path(QStringLiteral("Desktop")));
    EXPECT_EQ(places.applicationsDir, home.path(QStringLiteral(".local/share/applications")));
    EXPECT_EQ(places.iconThemeDir, home.path(QStringLiteral(".local/share/icons/hicolor")));

    qputenv("XDG_DATA_HOME", "relative/data");  // ignored: not absolute
    EXPECT_EQ(placesFromEnvironment().applicationsDir, home.path(QStringLiteral(".local/share/applications")));
    // Once XDG_DATA_HOME is absolute, the menu entry, the program group and both icon sizes move
    // under it. The variable stays set until home's destructor restores it.
    qputenv("XDG_DATA_HOME", home.path(QStringLiteral("data")).toLocal8Bit());
    places = placesFromEnvironment();
    EXPECT_EQ(menuShortcutPath(places), home.path(QStringLiteral("data/applications/Kalvimo2017.desktop")));
    EXPECT_EQ(programGroupPath(places), home.path(QStringLiteral("data/applications/Kalvimo2017")));
    EXPECT_EQ(iconPaths(places), (QStringList{home.path(QStringLiteral("data/icons/hicolor/48x48/apps/kalvimo2017.png")),
                                              home.path(QStringLiteral("data/icons/hicolor/256x256/apps/kalvimo2017.png"))}));

    // The user-dirs.dirs lookup needs the xdg-user-dir tool, so the rest is skipped where the tool
    // is not installed. The file goes under HOME/.config because UninstallHome points
    // XDG_CONFIG_HOME there, and $HOME in it expands to the temporary HOME.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir")).isEmpty()) return;
    writeFile(home.path(QStringLiteral(".config/user-dirs.dirs")), "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    EXPECT_EQ(placesFromEnvironment().desktopDir, home.path(QStringLiteral("桌面")));
}

TEST(UninstallOwnership, EntriesAndIconsAreOursOnlyWhenTheyPointHere) {
    UninstallHome home;
    InstalledFolder install;
    const QString f = install.folder();
    // sibling is the folder's text without its trailing slash plus -old, e.g. .../Kalvimo2017/
    // becomes .../Kalvimo2017-old/Kalvimo2017. A plain string-prefix test would therefore call it
    // ours.
    const QString sibling = f.chopped(1) + QStringLiteral("-old/Kalvimo2017");
    struct Case {
        const char* what;
        QByteArray content;
        bool ours;
    };
    // Only an Exec whose program lies inside the folder counts. A bare command name, an entry
    // outside [Desktop Entry] and a path that climbs out through .. are all expected to be
    // rejected.
    const Case entries[] = {
        {"program", desktopEntry(install.program()), true},
        {"uninstaller", desktopEntry(f + uninstallerFileName()), true},
        {"unquoted plain path", "[Desktop Entry]\nExec=/usr/bin/gimp %U\n", false},
        {"folder name as a prefix only", desktopEntry(sibling), false},
        {"relative program", "[Desktop Entry]\nExec=Kalvimo2017\n", false},
        {"no entry group", ("[Other]\nExec=" + execFieldForPath(install.program())).toUtf8(), false},
        {"through ..", desktopEntry(f + QStringLiteral("../Kalvimo2017x/../../x")), false},
    };
    for (const Case& c : entries) {
        // Every case overwrites the same e.desktop, so each check sees only its own content.
        const QString path = home.path(QStringLiteral("e.desktop"));
        writeFile(path, c.content);
        EXPECT_EQ(isOurEntry(path, f), c.ours) << c.what;
    }
    // A file that does not exist is never ours.
    EXPECT_FALSE(isOurEntry(home.path(QStringLiteral("missing.desktop")), f));

    const QString icon = home.path(QStringLiteral("ours.png"));
    // writeProgramIcon marks the PNG with the folder it belongs to. isOurIcon must reject three
    // things: that marked icon checked against the sibling folder, a plain image, and a non-image
    // file that merely holds the folder path as bytes.
    ASSERT_TRUE(writeProgramIcon(48, icon, f));
    EXPECT_EQ(QImage(icon).size(), QSize(48, 48));
    EXPECT_TRUE(isOurIcon(icon, f));
    EXPECT_FALSE(isOurIcon(icon, sibling + QLatin1Char('/')));
    const QString plain = home.path(QStringLiteral("plain.png"));
    QImage(48, 48, QImage::Format_ARGB32).save(plain);
    EXPECT_FALSE(isOurIcon(plain, f));
    writeFile(home.path(QStringLiteral("text.png")), f.toUtf8());
    EXPECT_FALSE(isOurIcon(home.path(QStringLiteral("text.png")), f));
}

// Writes the four entries and both icons an installation makes.
void installInto(const Places& places, const QString& folder) {
    // Each entry's Exec names the program, except Uninstaller.desktop, which names the
    // uninstaller.
    writeFile(desktopShortcutPath(places), desktopEntry(folder + programFileName()));
    writeFile(menuShortcutPath(places), desktopEntry(folder + programFileName()));
    writeFile(programGroupPath(places) + QStringLiteral("/Kalvimo2017.desktop"), desktopEntry(folder + programFileName()));
    writeFile(programGroupPath(places) + QStringLiteral("/Uninstaller.desktop"), desktopEntry(folder + uninstallerFileName()));
    for (const QString& icon : iconPaths(places)) {
        // Icon folders are made first. Both icon paths get a 48-pixel image marked with the
        // folder.
        QDir().mkpath(QFileInfo(icon).path());
        writeProgramIcon(48, icon, folder);
    }
}

TEST(UninstallRemoval, RemovesEverythingOfOursAndKeepsTheProgramFolder) {
    UninstallHome home;
    InstalledFolder install;
    const Places places = placesFromEnvironment();
    installInto(places, install.folder());
    // A stray desktop file and another program's menu entry must survive; they are the only two
    // files expected under HOME afterwards.
    writeFile(places.desktopDir + QStringLiteral("/notes.txt"), "mine");
    writeFile(places.applicationsDir + QStringLiteral("/gimp.desktop"), desktopEntry(QStringLiteral("/usr/bin/gimp")));
    // The record lives under HOME in a folder made beforehand, and its deletion is checked at the
    // end.
    const QString record = home.path(QStringLiteral("run/xiezaiKalvimo.ini"));
    QDir().mkpath(home.path(QStringLiteral("run")));

    const RemovalResult result = runRemoval(places, install.folder(), record);
    EXPECT_EQ(result.outcome, Outcome::Removed);
    EXPECT_EQ(result.shownFolder, install.folder());
    EXPECT_TRUE(result.shownFolder.endsWith(QLatin1Char('/')));
    // QMap keys sort by string, so .local/... comes before Desktop/....
    EXPECT_EQ(home.files().keys(), (QStringList{QStringLiteral(".local/share/applications/gimp.desktop"),
                                                QStringLiteral("Desktop/notes.txt")}));
    EXPECT_FALSE(QFileInfo::exists(programGroupPath(places)));
    EXPECT_FALSE(QFileInfo::exists(record));
    // The program folder sits outside HOME in its own temporary tree and must keep all three of
    // its files.
    for (const QString& name : {programFileName(), uninstallerFileName(), defaultPictureFile()})
        EXPECT_TRUE(QFileInfo::exists(install.folder() + name)) << name.toStdString();
}

TEST(UninstallRemoval, PartialAndForeignInstallations) {
    struct Case {
        const char* what;
        // Each flag says whether one file is written before removal: our desktop shortcut, a
        // foreign one at the same path, our menu entry, a foreign entry inside the program group,
        // and a plain file inside the group. The group's own Kalvimo2017.desktop is written in
        // every case.
        bool desktopOurs, desktopForeign, menuOurs, groupForeignEntry, groupOtherFile;
        QStringList left;  // files under HOME afterwards
        bool groupLeft;
    };
    const QString desktop = QStringLiteral("Desktop/Kalvimo2017.desktop");
    const QString menu = QStringLiteral(".local/share/applications/Kalvimo2017.desktop");
    const QString foreignInGroup = QStringLiteral(".local/share/applications/Kalvimo2017/old.desktop");
    const QString otherInGroup = QStringLiteral(".local/share/applications/Kalvimo2017/readme.txt");
    const Case cases[] = {
        {"desktop shortcut only", true, false, false, false, false, {}, false},
        {"foreign desktop shortcut", false, true, true, false, false, {desktop}, false},
        {"foreign entry in the group", true, false, true, true, false, {foreignInGroup}, true},
        {"other file in the group", true, false, true, false, true, {otherInGroup}, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh HOME and program folder, so leftovers from one case cannot leak
        // into the next.
        UninstallHome home;
        InstalledFolder install;
        const Places places = placesFromEnvironment();
        if (c.desktopOurs) writeFile(home.path(desktop), desktopEntry(install.program()));
        if (c.desktopForeign) writeFile(home.path(desktop), desktopEntry(QStringLiteral("/opt/other/Kalvimo2017")));
        if (c.menuOurs) writeFile(home.path(menu), desktopEntry(install.program()));
        writeFile(programGroupPath(places) + QStringLiteral("/Kalvimo2017.desktop"), desktopEntry(install.program()));
        if (c.groupForeignEntry) writeFile(home.path(foreignInGroup), desktopEntry(QStringLiteral("/opt/other/Kalvimo2017")));
        if (c.groupOtherFile) writeFile(home.path(otherInGroup), "notes");

        const RemovalResult result = runRemoval(places, install.folder(), home.path(QStringLiteral("record.ini")));
        // Partial installations still count as Removed. The expectations keep foreign entries and
        // unknown files, and keep the group folder only when something in it stays.
        EXPECT_EQ(result.outcome, Outcome::Removed) << c.what;
        EXPECT_EQ(home.files().keys(), c.left) << c.what;
        EXPECT_EQ(QFileInfo(programGroupPath(places)).isDir(), c.groupLeft) << c.what;
    }
}

TEST(UninstallRemoval, RefusesOutsideAProgramFolderAndStopsOnAnIncompleteOne) {
    UninstallHome home;
    InstalledFolder complete;
    const Places places = placesFromEnvironment();
    installInto(places, complete.folder());
    const auto before = home.files();
    const QString record = home.path(QStringLiteral("record.ini"));

    QTemporaryDir elsewhere;
    // A folder holding only an uninstaller is refused, and so is one whose program file exists but
    // is not executable. Neither run may touch HOME.
    const QString stray = programFolderFrom(elsewhere.path());
    writeFile(stray + uninstallerFileName(), "#!/bin/sh\n");
    EXPECT_EQ(runRemoval(places, stray, record).outcome, Outcome::NotProgramFolder);
    // A Kalvimo2017 that is not executable is no program either.
    writeFile(stray + programFileName(), "data");
    EXPECT_EQ(runRemoval(places, stray, record).outcome, Outcome::NotProgramFolder);
    EXPECT_EQ(home.files(), before);

    // Without the default picture the folder is a program folder but incomplete. Removal stops
    // before deleting anything and writes no record.
    InstalledFolder incomplete(false);
    installInto(places, incomplete.folder());
    const auto withIncomplete = home.files();
    EXPECT_EQ(runRemoval(places, incomplete.folder(), record).outcome, Outcome::Incomplete);
    EXPECT_EQ(home.files(), withIncomplete);
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST(UninstallRecord, RoundTripLeavesNoFileBehind) {
    QTemporaryDir dir;
    const QString record = dir.path() + QStringLiteral("/xiezaiKalvimo.ini");
    for (const QString& folder : {QStringLiteral("/opt/Kalvimo2017/"), QStringLiteral("/home/u/我的 相册/Kalvimo2017/"),
                                 QStringLiteral("/x/a=b;c[d]/Kalvimo2017/")}) {
        // '=', ';' and brackets are INI syntax characters, so these folders test that the record
        // keeps them intact. The file must be gone after reading.
        EXPECT_EQ(roundTripLocation(record, folder), folder);
        EXPECT_FALSE(QFileInfo::exists(record));
    }
    // A record that cannot be written reads back empty and leaves nothing.
    const QString unwritable = dir.path() + QStringLiteral("/missing/xiezaiKalvimo.ini");
    EXPECT_EQ(roundTripLocation(unwritable, QStringLiteral("/opt/Kalvimo2017/")), QString());
    EXPECT_FALSE(QFileInfo::exists(unwritable));
    // The real record lives in a folder only this user can enter.
    const QFileInfo runtime(QFileInfo(locationRecordPath()).path());
    EXPECT_TRUE(runtime.isDir());
    EXPECT_EQ(runtime.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
}

}  // namespace
}  // namespace kvm::uninstall

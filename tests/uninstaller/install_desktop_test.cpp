/*
 * Runs the desktop install script with bash on a program folder and checks what it writes into a
 * test home made by UninstallHome. The entries and icons must be recognised by the uninstall
 * code's own isOurEntry and isOurIcon. A second run must rewrite nothing, and runRemoval must take
 * away exactly those files. One folder is the built one. AwkwardFolder makes another whose path
 * holds quotes, a percent sign, a dollar sign, backquotes, a backslash, a space and a semicolon,
 * so that the script and execFieldForPath can be shown to quote alike.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "test_support.h"
#include "uninstaller/desktop_entry.h"
#include "uninstaller/removal.h"
#include "uninstaller/uninstall_home.h"

namespace kvm::uninstall {
namespace {

using test::UninstallHome;
using test::writeFile;

// Evaluated once at static initialisation; every install call runs this same script.
const QString kScript = kvm::test::installDesktopScriptPath();

// The canonical path is passed through programFolderFrom, so the test names the folder in the same
// form the uninstall functions compare against.
QString builtProgramFolder() { return programFolderFrom(QFileInfo(kvm::test::builtProgramDir()).canonicalFilePath()); }

// Runs the install script; returns its exit code (-1 when it did not end).
int install(const QString& folder, QString* output = nullptr) {
    QProcess p;
    // Standard output and standard error are merged, so a failing assertion prints everything the
    // script said.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {kScript, folder});
    // The run is capped at 60 s. A script that hangs is killed and reported as -1, the same value
    // a crash gives through the NormalExit check below.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    if (output) *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QStringList writtenEntries(const Places& places) {
    // The four desktop entries the script writes: the desktop shortcut, the menu shortcut, and two
    // files in the program group. Icons are checked separately through iconPaths.
    return {desktopShortcutPath(places), menuShortcutPath(places), programGroupPath(places) + QStringLiteral("/Kalvimo2017.desktop"),
            programGroupPath(places) + QStringLiteral("/Uninstaller.desktop")};
}

QMap<QString, qint64> modificationTimes(const QString& root) {
    QMap<QString, qint64> out;
    // Every file, hidden ones included, at any depth, is mapped to its modification time in
    // milliseconds. Comparing two such maps shows whether a second install rewrote anything.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(path, QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }
    return out;
}

// A program folder whose path needs every kind of quoting, with a copy of
// the built Uninstaller (it draws the icon for its own folder).
class AwkwardFolder {
public:
    AwkwardFolder() {
        // The canonical temporary path keeps a symlinked temp folder from making the script's path
        // and the test's path differ. The trailing slash lets file names be appended directly.
        folder_ = QFileInfo(dir_.path()).canonicalFilePath() + QStringLiteral("/相册 \"100%\" $HOME `x` \\ a;b/Kalvimo2017/");
        QDir().mkpath(folder_);
        QFile::copy(builtProgramFolder() + uninstallerFileName(), folder_ + uninstallerFileName());
        writeFile(folder_ + programFileName(), "#!/bin/sh\n");
        for (const QString& exe : {programFileName(), uninstallerFileName()})
            QFile::setPermissions(folder_ + exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder also needs the default picture, alongside the two programs.
        writeFile(folder_ + defaultPictureFile(), "picture");
    }
    const QString& folder() const { return folder_; }

private:
    QTemporaryDir dir_;
    QString folder_;
};

TEST(InstallDesktop, InstallsOnceRemovesExactlyItsOwnFiles) {
    UninstallHome home;
    const QString folder = builtProgramFolder();
    ASSERT_TRUE(isCompleteInstallation(folder)) << folder.toStdString();
    // Files that belong to the user and to another program: they must survive both the install and
    // the removal.
    writeFile(home.path(QStringLiteral("Desktop/notes.txt")), "mine");
    writeFile(home.path(QStringLiteral(".local/share/applications/gimp.desktop")),
              "[Desktop Entry]\nType=Application\nName=GIMP\nExec=/usr/bin/gimp %U\n");
    writeFile(home.path(QStringLiteral(".local/share/icons/hicolor/48x48/apps/gimp.png")), "png");
    const auto foreign = home.files();

    QString output;
    ASSERT_EQ(install(folder, &output), 0) << output.toStdString();
    const Places places = placesFromEnvironment();
    for (const QString& entry : writtenEntries(places)) {
        EXPECT_TRUE(isOurEntry(entry, folder)) << entry.toStdString();
    }
    for (const QString& icon : iconPaths(places)) EXPECT_TRUE(isOurIcon(icon, folder)) << icon.toStdString();
    // The last icon path must hold a 256 x 256 image.
    EXPECT_EQ(QImage(iconPaths(places).last()).size(), QSize(256, 256));
    EXPECT_TRUE(QFileInfo(desktopShortcutPath(places)).isExecutable());
    // Exactly six files are added, so the script writes nothing beyond them.
    EXPECT_EQ(home.files().size(), foreign.size() + 6);

    const auto firstFiles = home.files();
    const auto firstTimes = modificationTimes(home.path());
    // A second run must be a no-op: the same files with the same times, and no "written" in the
    // output.
    ASSERT_EQ(install(folder, &output), 0) << output.toStdString();
    EXPECT_EQ(home.files(), firstFiles);
    EXPECT_EQ(modificationTimes(home.path()), firstTimes);
    EXPECT_FALSE(output.contains(QStringLiteral("written"))) << output.toStdString();

    // The record file sits inside the test home. The removal must restore the home to exactly the
    // foreign files and delete the program group folder.
    const RemovalResult result = runRemoval(places, folder, home.path(QStringLiteral("record.ini")));
    EXPECT_EQ(result.outcome, Outcome::Removed);
    EXPECT_EQ(home.files(), foreign);
    EXPECT_FALSE(QFileInfo::exists(programGroupPath(places)));
}

TEST(InstallDesktop, QuotesAnAwkwardProgramFolderAndTheUninstallerFindsItAgain) {
    UninstallHome home;
    AwkwardFolder awkward;
    QString output;
    ASSERT_EQ(install(awkward.folder(), &output), 0) << output.toStdString();
    const Places places = placesFromEnvironment();
    QFile entry(menuShortcutPath(places));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The script and the Uninstaller quote alike.
    EXPECT_EQ(desktopEntryValue(entry.readAll(), QStringLiteral("Exec")),
              desktopEntryValue(("[Desktop Entry]\nExec=" + execFieldForPath(awkward.folder() + programFileName())).toUtf8(),
                                QStringLiteral("Exec")));
    for (const QString& e : writtenEntries(places)) EXPECT_TRUE(isOurEntry(e, awkward.folder())) << e.toStdString();
    for (const QString& icon : iconPaths(places)) EXPECT_TRUE(isOurIcon(icon, awkward.folder()));
    // Not the built folder's entries.
    EXPECT_FALSE(isOurEntry(menuShortcutPath(places), builtProgramFolder()));

    EXPECT_EQ(runRemoval(places, awkward.folder(), home.path(QStringLiteral("record.ini"))).outcome, Outcome::Removed);
    // No foreign files were made here, so a complete removal leaves the home empty.
    EXPECT_TRUE(home.files().isEmpty()) << home.files().keys().join(QLatin1Char(' ')).toStdString();
}

TEST(InstallDesktop, RefusesAFolderWithoutThePrograms) {
    UninstallHome home;
    QTemporaryDir empty;
    QString output;
    // Both a folder without the programs and a path that does not exist give exit code 1, and
    // neither writes anything into the home.
    EXPECT_EQ(install(empty.path(), &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("missing"))) << output.toStdString();
    EXPECT_EQ(install(empty.path() + QStringLiteral("/nowhere"), &output), 1);
    EXPECT_TRUE(home.files().isEmpty());
}

TEST(InstallDesktop, EntriesPassTheValidator) {
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Without the validator the test skips itself instead of failing.
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed (Debian desktop-file-utils)";
    UninstallHome home;
    AwkwardFolder awkward;
    for (const QString& folder : {builtProgramFolder(), awkward.folder()}) {
        QString output;
        ASSERT_EQ(install(folder, &output), 0) << output.toStdString();
        for (const QString& entry : writtenEntries(placesFromEnvironment())) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(validator, {entry});
            ASSERT_TRUE(p.waitForFinished(30000));
            const QString report = QString::fromUtf8(p.readAll());
            EXPECT_EQ(p.exitCode(), 0) << entry.toStdString() << "\n" << report.toStdString();
            // The validator must both exit with 0 and print nothing, so warnings fail the test
            // too.
            EXPECT_TRUE(report.trimmed().isEmpty()) << entry.toStdString() << "\n" << report.toStdString();
        }
    }
}

}  // namespace
}  // namespace kvm::uninstall

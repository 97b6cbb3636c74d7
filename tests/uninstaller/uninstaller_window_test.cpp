/*
 * Drives UninstallerWindow through its confirmation, sliding panel, error path and every way of
 * closing. WindowRig builds a temporary HOME, a program folder and one desktop shortcut, and swaps
 * the window's endProcess, showError and openFolder callbacks for recorders. The last test starts
 * the built Uninstaller as a real process, to check that a session's SIGTERM also ends it with
 * code 0.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "test_support.h"
#include "uninstaller/removal.h"
#include "uninstaller/uninstall_home.h"
#include "uninstaller/uninstaller_window.h"

namespace kvm::uninstall {
namespace {

using test::desktopEntry;
using test::UninstallHome;
using test::writeFile;

// The window over a temporary HOME, with the process exits, messages and
// folder opening recorded instead of carried out.
struct WindowRig {
    // programFolder=false leaves the folder empty, so removal refuses it. The desktop shortcut is
    // written either way.
    explicit WindowRig(bool programFolder = true) {
        // The result ends with a slash, which later comparisons of the shown folder rely on.
        folder = programFolderFrom(QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Kalvimo2017"));
        if (programFolder) {
            writeFile(folder + programFileName(), "#!/bin/sh\n");
            QFile::setPermissions(folder + programFileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            writeFile(folder + uninstallerFileName(), "#!/bin/sh\n");
            writeFile(folder + defaultPictureFile(), "picture");
        }
        // Members are built before this body runs, so home has already redirected HOME and the
        // places resolve inside it. On destruction, window goes first and home last, restoring the
        // environment.
        places = placesFromEnvironment();
        writeFile(desktopShortcutPath(places), desktopEntry(folder + programFileName()));
        window = std::make_unique<UninstallerWindow>(folder, places, home.path(QStringLiteral("record.ini")));
        // The callbacks capture this, so the rig must not move while the window lives. openFolder
        // reads fileManager at call time, which lets a test switch it off midway.
        window->endProcess = [this](int code) { exits.append(code); };
        window->showError = [this](const QString& text) { errors.append(text); };
        window->openFolder = [this](const QString& f) {
            opened.append(f);
            return fileManager;
        };
        window->show();
    }
    QWidget* panel() const { return window->findChild<QWidget*>(QStringLiteral("Panel1")); }

    UninstallHome home;
    QTemporaryDir dir;
    QString folder;
    Places places;
    std::unique_ptr<UninstallerWindow> window;
    QList<int> exits;
    QStringList errors, opened;
    bool fileManager = true;  // whether opening a folder works
};

TEST(UninstallerWindow, ReturnConfirmsAndThePanelSlidesInWithTheFolder) {
    WindowRig rig;
    EXPECT_EQ(rig.window->size(), QSize(712, 250));
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("确定操作"));
    // Before confirming, the panel's top at y 270 lies below the window's 250-pixel height, so the
    // panel is out of sight.
    EXPECT_EQ(rig.panel()->geometry(), QRect(10, 270, 692, 190));
    // The question names what goes, and that the program folder stays.
    const QString question = rig.window->findChild<QLabel*>(QStringLiteral("Label1"))->text();
    for (const char* part : {"桌面快捷方式", "菜单项", "图标", "程序文件夹不会被删除"})
        EXPECT_TRUE(question.contains(QString::fromUtf8(part))) << part << " in " << question.toStdString();

    // Return confirms. The removal happens at once, since the shortcut is already gone when the
    // key event returns, while the panel starts sliding.
    QTest::keyClick(rig.window.get(), Qt::Key_Return);
    EXPECT_FALSE(QFileInfo::exists(desktopShortcutPath(rig.places)));
    EXPECT_TRUE(rig.window->sliding());
    EXPECT_FALSE(rig.window->findChild<QLabel*>(QStringLiteral("Label1"))->isVisible());
    // waitUntil polls until the slide ends.
    ASSERT_TRUE(test::waitUntil([&] { return !rig.window->sliding(); }));
    EXPECT_EQ(rig.panel()->pos(), QPoint(10, 45));
    EXPECT_EQ(rig.window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), rig.folder);
    EXPECT_TRUE(rig.folder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo::exists(rig.folder + programFileName()));

    // It says that the shortcuts are gone.
    const QLabel* done = rig.window->findChild<QLabel*>(QStringLiteral("Label_yishanchu"));
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->isVisible());
    // The count is 1 because the rig writes only the desktop shortcut.
    EXPECT_EQ(done->text(), QStringLiteral("桌面快捷方式、菜单项和图标已经删除（共 1 项）。"));

    auto* open = rig.window->findChild<QPushButton*>(QStringLiteral("Button_dakai"));
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(rig.opened, QStringList{rig.folder});
    EXPECT_TRUE(rig.errors.isEmpty());
    // Without a file manager the message box says so.
    rig.fileManager = false;
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_EQ(rig.errors.size(), 1);
    EXPECT_TRUE(rig.errors[0].startsWith(QStringLiteral("无法打开文件目录："))) << rig.errors[0].toStdString();
    // The message names the folder without its trailing slash.
    EXPECT_TRUE(rig.errors[0].contains(rig.folder.chopped(1))) << rig.errors[0].toStdString();
    rig.errors.clear();
    // A second Return does not run the removal again, nor end the program.
    QTest::keyClick(rig.window.get(), Qt::Key_Return);
    EXPECT_TRUE(rig.exits.isEmpty());
    EXPECT_TRUE(rig.errors.isEmpty());
}

TEST(UninstallerWindow, OutsideAProgramFolderShowsTheMessageAndDeletesNothing) {
    WindowRig rig(false);
    const auto before = rig.home.files();
    // With no program folder, this click must show one error, end with code 0, hide the window and
    // leave HOME as it was.
    rig.window->findChild<QPushButton*>(QStringLiteral("Button_queding"))->click();
    EXPECT_EQ(rig.errors,
              QStringList{QStringLiteral("删除时出现错误,无法完成删除!  单击 \"OK\" 按钮退出此删除软件。")});
    EXPECT_EQ(rig.exits, QList<int>{0});
    EXPECT_EQ(rig.home.files(), before);
    EXPECT_FALSE(rig.window->isVisible());
}

TEST(UninstallerWindow, EveryWayOutAtEveryMomentEndsWithZero) {
    enum Moment { Asking, Sliding, Shown };
    const std::function<void(UninstallerWindow&)> ways[] = {
        [](UninstallerWindow& w) { w.close(); },  // the system's close request
        [](UninstallerWindow& w) { w.closeCommand(); },  // the title strip's close button
        [](UninstallerWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](UninstallerWindow& w) { w.findChild<QPushButton*>(QStringLiteral("Button_quxiao"))->click(); },
    };
    // Ten runs in all, each on a fresh rig: four ways while asking, and three each while sliding
    // and once shown.
    for (Moment moment : {Asking, Sliding, Shown}) {
        for (size_t way = 0; way < std::size(ways); ++way) {
            // The cancel button lies under the panel once it slid in.
            if (way == 3 && moment != Asking) continue;
            WindowRig rig;
            // confirm() starts the removal and the slide directly. In the Sliding moment, the exit
            // way is applied right after, while the animation still runs.
            if (moment != Asking) rig.window->confirm();
            if (moment == Shown) {
                ASSERT_TRUE(test::waitUntil([&] { return !rig.window->sliding(); }));
            }
            ways[way](*rig.window);
            // Whatever the moment and the way, the expected result is one exit with code 0, a
            // hidden window and a stopped slide.
            EXPECT_EQ(rig.exits, QList<int>{0}) << "moment " << moment << " way " << way;
            EXPECT_FALSE(rig.window->isVisible());
            EXPECT_FALSE(rig.window->sliding());
        }
    }
}

TEST(UninstallerWindow, TheProgramEndsWithZeroOnTheSessionsCloseRequest) {
    const QString exe = kvm::test::builtProgramFile(QStringLiteral("Uninstaller"));
    ASSERT_TRUE(QFileInfo(exe).isExecutable());
    // UninstallHome is set up before the environment is copied, so the child process gets the
    // temporary HOME.
    UninstallHome home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(exe, {});
    ASSERT_TRUE(process.waitForStarted(5000));
    // Ready once it catches SIGTERM (bit 15 of the caught-signal mask).
    const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
    const bool ready = test::waitUntil(
        [&] {
            QFile f(status);
            if (!f.open(QIODevice::ReadOnly)) return false;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("SigCgt:")) return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> 14) & 1) != 0;
            return false;
        },
        10000);
    ASSERT_TRUE(ready);
    // A SIGTERM sent before the handler is installed would end the process by the default action
    // and give a crash exit, hence the wait above.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

}  // namespace
}  // namespace kvm::uninstall

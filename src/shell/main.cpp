// Kalvimo2017: the album maker's window program. It reads no command line.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "mcl/mcl.h"
#include "shell/app_windows.h"
#include "ui/dialog_language.h"
#include "ui/fonts.h"
#include "shell/main_window.h"
#include "shell/running_copy.h"
#include "core/single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvimo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kalvimo2017"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    // One copy at a time: a second start brings the running copy's window
    // to the front and ends.
    kvm::SingleInstance instance;
    const QString socket = kvm::runningCopySocket(kvm::SingleInstance::defaultLockPath());
    if (!instance.acquire()) {
        if (instance.problem() != kvm::SingleInstance::Problem::CannotWrite) {
            if (kvm::askRunningCopyToShow(socket)) return 0;
            // The lock's holder has no window to show (the batch tool is
            // making an album): nothing to bring forward, and nothing here
            // may wait for a click that a script cannot give.
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("Kalvimo2017已经在运行，或批处理工具正在使用程序文件夹。").toLocal8Bit().constData());
            return 0;
        }
        // Nothing else runs: the program cannot keep its lock, and says where.
        kvm::installChineseQtTexts(app);
        QMessageBox::critical(nullptr, QStringLiteral("Kalvimo2017"), instance.cannotWriteMessage());
        return 1;
    }

    // Copies with different runtime folders would still share the working
    // folders of this program folder.
    kvm::SingleInstance folderInstance(kvm::SingleInstance::programFolderLockPath(QApplication::applicationDirPath()));
    if (!folderInstance.acquire() && folderInstance.problem() == kvm::SingleInstance::Problem::HeldElsewhere) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("Kalvimo2017已经在运行，或批处理工具正在使用程序文件夹。").toLocal8Bit().constData());
        return 0;
    }

    kvm::mapChineseFontFaces();
    kvm::installChineseQtTexts(app);
    // FFmpeg's warnings go into the conversion log, never onto a terminal.
    kvm::MclSetLibraryLog(nullptr, nullptr);
    auto windows = kvm::createWindows(QApplication::applicationDirPath());
    kvm::RunningCopyRelay relay(socket);
    kvm::MainWindow* mainWindow = windows->main.get();
    relay.onShowRequest = [mainWindow] {
        if (mainWindow->isMinimized()) mainWindow->showNormal();
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
    };
    relay.listen();
    windows->main->show();
    return app.exec();
}

// Kalvimo2017: the album maker's window program. It reads no command line.
#include <QApplication>
#include <QMessageBox>

#include "mcl/mcl.h"
#include "shell/app_windows.h"
#include "ui/dialog_language.h"
#include "ui/fonts.h"
#include "shell/main_window.h"
#include "core/single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvimo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kalvimo2017"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    // One copy at a time: a second start ends at once, quietly.
    kvm::SingleInstance instance;
    if (!instance.acquire()) {
        if (instance.problem() != kvm::SingleInstance::Problem::CannotWrite) return 0;
        // Nothing else runs: the program cannot keep its lock, and says where.
        kvm::installChineseQtTexts(app);
        QMessageBox::critical(nullptr, QStringLiteral("Kalvimo2017"), instance.cannotWriteMessage());
        return 1;
    }

    kvm::mapChineseFontFaces();
    kvm::installChineseQtTexts(app);
    // FFmpeg's warnings go into the conversion log, never onto a terminal.
    kvm::MclSetLibraryLog(nullptr, nullptr);
    auto windows = kvm::createWindows(QApplication::applicationDirPath());
    windows->main->show();
    return app.exec();
}

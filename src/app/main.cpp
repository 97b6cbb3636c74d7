// Kalvimo2017: the album maker's window program. It reads no command line.
#include <QApplication>

#include "app/app_windows.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvimo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kalvimo2017"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    // One copy at a time: a second start ends at once, quietly.
    kvm::SingleInstance instance;
    if (!instance.acquire()) return 0;

    kvm::mapChineseFontFaces();
    auto windows = kvm::createWindows(QApplication::applicationDirPath());
    windows->main->show();
    return app.exec();
}

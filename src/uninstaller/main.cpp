// Uninstaller: removes the album maker's shortcuts, program group and icons
// from the user's folders and shows the program folder for deleting by hand.
// The only command line it knows is the install script's
// `--icon SIZE OUT.png`, which draws the program's icon for this folder.
#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include "ui/fonts.h"
#include "uninstaller/program_icon.h"
#include "uninstaller/removal.h"
#include "uninstaller/termination.h"
#include "uninstaller/uninstaller_window.h"

namespace {

int writeIcon(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: Uninstaller --icon SIZE OUT.png\n");
        return 2;
    }
    // The icon is shapes only: no display, no fonts, no GUI application.
    QCoreApplication app(argc, argv);
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    const QString folder = kvm::uninstall::programFolderFrom(QCoreApplication::applicationDirPath());
    if (!ok || !kvm::uninstall::writeProgramIcon(size, QString::fromLocal8Bit(argv[3]), folder)) {
        std::fprintf(stderr, "Uninstaller: cannot write a %s pixel icon to %s\n", argv[2], argv[3]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--icon") == 0) return writeIcon(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Uninstaller"));
    QApplication::setApplicationDisplayName(QStringLiteral("删除 Kalvimo"));
    kvm::mapChineseFontFaces();
    kvm::uninstall::quitOnTerminationRequest();

    const QString folder = kvm::uninstall::programFolderFrom(QCoreApplication::applicationDirPath());
    kvm::uninstall::UninstallerWindow window(folder, kvm::uninstall::placesFromEnvironment(),
                                             kvm::uninstall::locationRecordPath());
    window.show();
    app.exec();
    // Every way out of this program is an ordinary end.
    return 0;
}

/*
 * Builds every window once, the main window first because the others take it as parent and share
 * its board, paths and draws, then hands the dialogs back to the main window; the destructor tears
 * them down in the reverse order.
 */
#include "app/app_windows.h"

#include "app/exit_dialog.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "photos/add_photos_window.h"

namespace kvm {

AppWindows::~AppWindows() {
    // Dialogs go before the window that refers to them.
    exitDialog.reset();
    messageBox.reset();
    addPhotos.reset();
    main.reset();
}

std::unique_ptr<AppWindows> createWindows(const QString& programFolder) {
    auto w = std::make_unique<AppWindows>();
    w->main = std::make_unique<MainWindow>(programFolder);
    // Shares the main window's board, paths and draws, so the main window must exist before this
    // line.
    w->addPhotos = std::make_unique<AddPhotosWindow>(w->main->board(), w->main->paths(), w->main->draws(), w->main.get());
    w->messageBox = std::make_unique<MessageBox>(w->main.get());
    w->exitDialog = std::make_unique<ExitDialog>(w->main.get());
    // The main window gets raw pointers only; AppWindows keeps ownership.
    w->main->setDialogs(w->messageBox.get(), w->exitDialog.get());
    w->main->setAddPhotosWindow(w->addPhotos.get());
    return w;
}

}  // namespace kvm

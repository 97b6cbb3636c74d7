/*
 * Gives the album file commands three boards, taken from the main window, the add-photos window
 * and the other-settings dialog, and keeps them among the features, so both of those windows must
 * already exist.
 */
#include "photos/add_photos_window.h"
#include "production/settings_dialogs.h"
#include "shell/album_file_commands.h"
#include "shell/app_windows.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"
#include "ui/message_box.h"

namespace kvm {

void attachAlbumFile(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    const albumfile::AlbumBoards boards{&main->board(), &windows.addPhotos->board(), &windows.otherSettings->board()};
    windows.features.push_back(std::make_unique<AlbumFileCommands>(main, boards, windows.messageBox.get()));
}

}  // namespace kvm

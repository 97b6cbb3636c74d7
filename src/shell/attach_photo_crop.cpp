/*
 * Creates the photo crop dialog, hands it to AppWindows::features and connects it to the main
 * window for crop settings, messages and redraws. The registered command runs runPhotoCrop on the
 * photo area's selected item.
 */
#include <memory>

#include "panels/media_area.h"
#include "photos/photo_crop_dialog.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"

namespace kvm {

void attachPhotoCrop(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    auto dialog = std::make_unique<photos::PhotoCropDialog>(main->board(), main->paths(), main);
    photos::PhotoCropDialog* crop = dialog.get();
    windows.features.push_back(std::move(dialog));
    // If the main window provides no crop settings, the dialog gets default CropSettings instead
    // of calling an unset function.
    crop->cropSettings = [main] { return main->cropSettings ? main->cropSettings() : photos::CropSettings{}; };
    crop->message = [main](const QString& text) { main->showMessage(text); };
    // The tile picture now shows the chosen part.
    crop->cropped = [main](int) { main->refreshArea(0); };
    main->setCommand(QString::fromUtf8(command::kCropPhoto), [main, crop] {
        photos::runPhotoCrop(main->board(), main->mediaArea(0)->selectedItem(), *crop,
                             [main](const QString& text) { main->showMessage(text); });
    });
}

}  // namespace kvm

/*
 * Creates the single-photo template preview window, owned by AppWindows::features, routes its
 * messages to the main window and registers the preview command.
 */
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"
#include "panels/media_area.h"
#include "photos/template_preview_window.h"

namespace kvm {

void attachPhotoPreview(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    auto window = std::make_unique<TemplatePreviewWindow>(main->board(), main->paths(), main);
    TemplatePreviewWindow* preview = window.get();
    preview->message = [main](const QString& text) { main->showMessage(text); };
    windows.features.push_back(std::move(window));
    // The command passes the photo area's selected item; what runCommand does with no selection is
    // left to the window.
    main->setCommand(QString::fromUtf8(command::kPreviewPhoto),
                     [main, preview] { preview->runCommand(main->mediaArea(0)->selectedItem()); });
}

}  // namespace kvm

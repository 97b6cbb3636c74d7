/*
 * Creates the picture effect editor with the main board and work paths, gives its ownership to
 * AppWindows::features, routes its messages to the main window and registers a command that opens
 * it.
 */
#include <memory>

#include "effects/picture_effect_editor.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"

namespace kvm {

void attachPictureEffects(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    auto dialog = std::make_unique<effects::picture::PictureEffectEditor>(main->board(), main->paths(), main);
    effects::picture::PictureEffectEditor* editor = dialog.get();
    windows.features.push_back(std::move(dialog));
    editor->message = [main](const QString& text) { main->showMessage(text); };
    main->setCommand(QString::fromUtf8(command::kPictureEffects), [editor] { editor->open(); });
}

}  // namespace kvm

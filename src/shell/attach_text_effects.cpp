/*
 * Creates the text effect editor on the main board, gives its ownership to AppWindows::features,
 * sends its messages to the main window and registers a command that opens it.
 */
#include "effects/text_effect_editor.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"

namespace kvm {

void attachTextEffects(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    auto editor = std::make_unique<effects::TextEffectEditor>(main->board(), main);
    effects::TextEffectEditor* e = editor.get();
    e->message = [main](const QString& text) { main->showMessage(text); };
    windows.features.push_back(std::move(editor));
    main->setCommand(QString::fromUtf8(command::kTextEffects), [e] { e->open(); });
}

}  // namespace kvm

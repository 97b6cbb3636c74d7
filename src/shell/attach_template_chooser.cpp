#include <memory>

#include "panels/media_area.h"
#include "photos/template_chooser.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"

namespace kvm {

void attachTemplateChooser(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    auto dialog = std::make_unique<photos::TemplateChooser>(main->board(), main->paths(), main->draws(), main);
    photos::TemplateChooser* chooser = dialog.get();
    windows.features.push_back(std::move(dialog));
    chooser->cropSettings = [main] { return main->cropSettings ? main->cropSettings() : photos::CropSettings{}; };
    chooser->message = [main](const QString& text) { main->showMessage(text); };
    // A tile drawn from a crop by hand shows the whole photo again when the crop is dropped.
    chooser->changed = [main](int) { main->refreshArea(0); };
    main->setCommand(QString::fromUtf8(command::kChangeTemplate), [main, chooser] {
        if (chooser->showFor(main->mediaArea(0)->selectedItem())) chooser->exec();
    });
}

}  // namespace kvm

/*
 * Adds the lyric maker dialog on the main board and paths, started by its command, with its
 * messages sent to the main window.
 */
#include <memory>

#include "karaoke/lyric_maker_dialog.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"

namespace kvm {

void attachLyricMaker(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    auto dialog = std::make_unique<audio::LyricMakerDialog>(main->board(), main->paths(),
                                                            audio::AudioPlayer::Output::Device, main);
    audio::LyricMakerDialog* raw = dialog.get();
    raw->tell = [main](const QString& text) { main->showMessage(text); };
    // After lyrics are added, media areas 1 and 2 are redrawn and area 2 is shown.
    raw->afterAdding = [main] {
        main->refreshArea(1);
        main->refreshArea(2);
        main->showArea(2);
    };
    main->setCommand(QString::fromUtf8(command::kLyricMaker), [raw] { raw->start(); });
    windows.features.push_back(std::move(dialog));
}

}  // namespace kvm

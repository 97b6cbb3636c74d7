/*
 * Adds the karaoke window and its preparation window. The karaoke command first runs preparation,
 * passing it the window's prepare step with a progress callback, then shows the karaoke window
 * modally.
 */
#include <memory>

#include "karaoke/karaoke_pairing.h"
#include "karaoke/karaoke_window.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"

namespace kvm {

void attachKaraoke(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    auto karaoke = std::make_unique<audio::KaraokeWindow>(main->board(), main->paths(),
                                                          audio::AudioPlayer::Output::Device, main);
    auto prepare = std::make_unique<audio::KaraokePrepareWindow>(main);
    audio::KaraokeWindow* window = karaoke.get();
    audio::KaraokePrepareWindow* preparation = prepare.get();
    window->message = [main](const QString& text) { main->showMessage(text); };
    main->setCommand(QString::fromUtf8(command::kKaraoke), [window, preparation] {
        preparation->run([window](const std::function<void(int)>& progress) { window->prepare(progress); });
        // exec starts only after run returns, so the window opens with its preparation done.
        window->exec();
    });
    // The preparation window is pushed first, so the destructor's pop_back removes the karaoke
    // window before it.
    windows.features.push_back(std::move(prepare));
    windows.features.push_back(std::move(karaoke));
}

}  // namespace kvm

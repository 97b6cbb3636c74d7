/*
 * Adds two audio preview windows, one for music and one for lyrics, each on the main board with
 * device output. Each has its own command and sends its messages to the main window.
 */
#include <memory>

#include "player/audio_preview_window.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"

namespace kvm {

namespace {

audio::AudioPreviewWindow* addPreview(AppWindows& windows, audio::AudioPreviewWindow::Mode mode, const char* command) {
    MainWindow* main = windows.main.get();
    auto window = std::make_unique<audio::AudioPreviewWindow>(mode, main->board(), audio::AudioPlayer::Output::Device,
                                                              main);
    // The raw pointer stays valid after ownership moves into features, because that list keeps the
    // window until AppWindows is destroyed.
    audio::AudioPreviewWindow* raw = window.get();
    raw->message = [main](const QString& text) { main->showMessage(text); };
    main->setCommand(QString::fromUtf8(command), [raw] { raw->run(); });
    windows.features.push_back(std::move(window));
    return raw;
}

}  // namespace

void attachAudioPreviews(AppWindows& windows) {
    addPreview(windows, audio::AudioPreviewWindow::Mode::Music, command::kPreviewMusic);
    addPreview(windows, audio::AudioPreviewWindow::Mode::Lyric, command::kPreviewLyric);
}

}  // namespace kvm

/*
 * Creates the album preview window with its own device audio player and routes its messages to the
 * main window. Its settings go to a file in the app's config folder. It registers two commands:
 * one starts from the beginning and one from the selected photo. Double-clicks go to the preview
 * while it is open, the preview pauses before production, and Ctrl+P opens it.
 */
#include <QDir>
#include <QShortcut>
#include <QStandardPaths>
#include <memory>

#include "panels/media_area.h"
#include "player/audio_player.h"
#include "preview/album_preview_window.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"

namespace kvm {

void attachAlbumPreview(AppWindows& windows) {
    MainWindow* main = windows.main.get();
    auto window = std::make_unique<preview::AlbumPreviewWindow>(
        main->board(), main->paths(),
        [] { return std::make_unique<audio::AudioPlayer>(audio::AudioPlayer::Output::Device); }, main);
    preview::AlbumPreviewWindow* preview = window.get();
    preview->message = [main](const QString& text) { main->showMessage(text); };
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // With no writable config location, settingsFile is left as it is.
    if (!config.isEmpty()) preview->settingsFile = QDir(config).filePath(QStringLiteral("album-preview.ini"));
    windows.features.push_back(std::move(window));

    main->setCommand(QString::fromUtf8(command::kAlbumPreview), [preview] { preview->openAt(0); });
    main->setCommand(QString::fromUtf8(command::kAlbumPreviewFromPhoto), [main, preview] {
        const int row = main->mediaArea(0)->selectedItem();
        // A negative row means no photo is selected in media area 0.
        if (row < 0) {
            main->showMessage(QStringLiteral("请先选择一张相片。"));
            return;
        }
        preview->openAtPhoto(row);
    });
    // While the preview is open a double-click starts it at that photo.
    main->photoOpened = [preview](int row) {
        // The return value says whether the preview handled the double-click.
        if (!preview->isOpen()) return false;
        preview->openAtPhoto(row);
        return true;
    };
    main->beforeProduction = [preview] {
        if (preview->isOpen()) preview->pause();
    };
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), main);
    shortcut->setContext(Qt::WindowShortcut);
    // Ctrl+P goes through runCommand, so it takes the same path as the album preview command.
    QObject::connect(shortcut, &QShortcut::activated, main,
                     [main] { main->runCommand(QString::fromUtf8(command::kAlbumPreview)); });
}

}  // namespace kvm

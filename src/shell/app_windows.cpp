/*
 * Creates every window of the program, with the main window first and the others given main.get()
 * and mostly its board and paths. It then hands the dialogs to the main window and runs the attach
 * functions, which add the feature windows that hang on it. The destructor takes the windows down
 * in a fixed order: the features first, then the dialogs, and the main window last.
 */
#include "shell/app_windows.h"

#include "shell/exit_dialog.h"
#include "shell/feature_attach.h"
#include "shell/main_window.h"
#include "ui/message_box.h"
#include "media/add_lyrics_window.h"
#include "media/add_music_window.h"
#include "media/binding_windows.h"
#include "lyrics/lyric_settings_dialog.h"
#include "photos/add_photos_window.h"
#include "production/lyric_type_dialog.h"
#include "production/production_window.h"
#include "production/settings_dialogs.h"

namespace kvm {

AppWindows::~AppWindows() {
    // Dialogs go before the window that refers to them, the newest first.
    while (!features.empty()) features.pop_back();
    exitDialog.reset();
    lyricType.reset();
    outputSize.reset();
    otherSettings.reset();
    lyricSettings.reset();
    bindingPicker.reset();
    bindingConfirm.reset();
    addLyrics.reset();
    messageBox.reset();
    addMusic.reset();
    albumLength.reset();
    production.reset();
    addPhotos.reset();
    // The main window goes last because every other window was built with a pointer to it or to
    // its board.
    main.reset();
}

std::unique_ptr<AppWindows> createWindows(const QString& programFolder) {
    auto w = std::make_unique<AppWindows>();
    // Every later constructor takes main's board, paths or pointer, so main must exist first.
    w->main = std::make_unique<MainWindow>(programFolder);
    w->addPhotos = std::make_unique<AddPhotosWindow>(w->main->board(), w->main->paths(), w->main->draws(), w->main.get());
    w->production = std::make_unique<ProductionWindow>(w->main->board(), w->main->paths(), w->main.get());
    w->albumLength = std::make_unique<AlbumLengthDialog>(w->main->board(), w->main.get(), &w->main->paths());
    w->addMusic = std::make_unique<AddMusicWindow>(w->main->board(), w->main->paths(), w->main.get());
    w->messageBox = std::make_unique<MessageBox>(w->main.get());
    w->addLyrics = std::make_unique<AddLyricsWindow>(w->main->board(), w->main->paths(), w->main.get());
    w->bindingConfirm = std::make_unique<BindingConfirmWindow>(w->main->board(), w->main.get());
    w->bindingPicker = std::make_unique<BindingPickerWindow>(w->main->board(), w->main.get());
    w->lyricSettings = std::make_unique<audio::LyricSettingsDialog>(w->main->board(), w->main.get());
    w->otherSettings = std::make_unique<OtherSettingsDialog>(w->main->board(), w->main.get());
    w->exitDialog = std::make_unique<ExitDialog>(w->main.get());
    w->outputSize = std::make_unique<OutputSizeDialog>(w->main->board(), w->main.get());
    w->lyricType = std::make_unique<LyricTypeDialog>(w->main.get());
    // The main window gets the dialogs only after all of them exist.
    w->main->setDialogs(w->messageBox.get(), w->exitDialog.get());
    w->main->setAddPhotosWindow(w->addPhotos.get());
    w->main->setAudioWindows({w->addMusic.get(), w->addLyrics.get(), w->bindingConfirm.get(), w->bindingPicker.get(),
                              w->lyricSettings.get()});
    w->main->setProductionWindows(
        {w->albumLength.get(), w->otherSettings.get(), w->outputSize.get(), w->production.get(), w->lyricType.get()});
    // The attach functions run after every window exists, because attachAlbumFile, for one, reads
    // the boards of addPhotos and otherSettings.
    attachMediaDeletion(*w);
    attachPhotoCrop(*w);
    attachTemplateChooser(*w);
    attachPhotoPreview(*w);
    attachAudioPreviews(*w);
    attachKaraoke(*w);
    attachTextEffects(*w);
    attachPictureEffects(*w);
    attachLyricMaker(*w);
    attachAlbumFile(*w);
    attachAlbumPreview(*w);
    return w;
}

}  // namespace kvm

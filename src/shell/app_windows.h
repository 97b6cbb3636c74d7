#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace kvm {

namespace audio {
class LyricSettingsDialog;
}

class MainWindow;
class MessageBox;
class ExitDialog;
class AddPhotosWindow;
class AlbumLengthDialog;
class OtherSettingsDialog;
class OutputSizeDialog;
class ProductionWindow;
class LyricTypeDialog;
class AddMusicWindow;
class AddLyricsWindow;
class BindingConfirmWindow;
class BindingPickerWindow;

// Every window of the program, created once in a fixed order (the main
// window first) and kept until the process ends.
struct AppWindows {
    std::unique_ptr<MainWindow> main;        // TForm1
    std::unique_ptr<AddPhotosWindow> addPhotos;  // TMainForm
    std::unique_ptr<ProductionWindow> production;  // TfrmMain
    std::unique_ptr<AlbumLengthDialog> albumLength;  // TForm2
    std::unique_ptr<MessageBox> messageBox;  // TForm8
    std::unique_ptr<AddMusicWindow> addMusic;  // TForm6
    std::unique_ptr<AddLyricsWindow> addLyrics;  // TForm7
    std::unique_ptr<BindingConfirmWindow> bindingConfirm;  // TForm14
    std::unique_ptr<BindingPickerWindow> bindingPicker;  // TForm15
    std::unique_ptr<audio::LyricSettingsDialog> lyricSettings;  // TForm16
    std::unique_ptr<OtherSettingsDialog> otherSettings;  // TForm17
    std::unique_ptr<ExitDialog> exitDialog;  // TForm25
    std::unique_ptr<OutputSizeDialog> outputSize;  // TForm39
    std::unique_ptr<LyricTypeDialog> lyricType;  // TForm49
    // The windows the features hang on the main window (feature_attach.h).
    std::vector<std::unique_ptr<QWidget>> features;
    ~AppWindows();
};

std::unique_ptr<AppWindows> createWindows(const QString& programFolder);

}  // namespace kvm

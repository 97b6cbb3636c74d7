#pragma once

#include <QString>
#include <memory>

namespace kvm {

class MainWindow;
class MessageBox;
class ExitDialog;
class AddPhotosWindow;

// Every window of the program, created once in a fixed order (the main
// window first) and kept until the process ends.
struct AppWindows {
    std::unique_ptr<MainWindow> main;        // TForm1
    std::unique_ptr<AddPhotosWindow> addPhotos;  // TMainForm
    std::unique_ptr<MessageBox> messageBox;  // TForm8
    std::unique_ptr<ExitDialog> exitDialog;  // TForm25
    ~AppWindows();
};

std::unique_ptr<AppWindows> createWindows(const QString& programFolder);

}  // namespace kvm

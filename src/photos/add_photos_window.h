#pragma once

#include <QStringList>

#include "ui/skin_dialog.h"
#include "photos/photo_import.h"

class QProgressBar;
class QLabel;

namespace kvm {

class DrawSource;
class WorkPaths;

// "添加相片": the modal progress window in which an import runs. Its first
// timer tick runs the whole import; the window only moves its bar.
class AddPhotosWindow : public SkinDialog {
    Q_OBJECT
public:
    AddPhotosWindow(Board& main, const WorkPaths& paths, DrawSource& draws, QWidget* parent = nullptr);

    // Shows the window modally and imports `files` in it.
    photos::ImportResult runImport(const QStringList& files, const photos::CropSettings& crop);

    // Milliseconds of the closing run-down and pause; tests shorten them.
    int runDownStepMs = 100;
    int closingPauseMs = 1000;

    // The import cannot be left half done: Escape, the close button and a
    // close request do nothing; the window closes itself when the import ends.
    void closeCommand() override {}

private:
    void importTick();

    Board& main_;
    const WorkPaths& paths_;
    DrawSource& draws_;
    QProgressBar* bar_;
    QLabel* status_;
    QStringList files_;
    photos::CropSettings crop_;
    photos::ImportResult result_;
};

}  // namespace kvm

#pragma once

#include "media/media_import_window.h"

namespace kvm {

class WorkPaths;

// "添加音乐" (TForm6): the progress window of a music import, with the bar
// `ProgressBar_yinyue`.
class AddMusicWindow : public MediaImportWindow {
    Q_OBJECT
public:
    AddMusicWindow(Board& main, const WorkPaths& paths, QWidget* parent = nullptr);

protected:
    audio::MediaImportResult importFiles(const QStringList& files, const Progress& progress,
                                         const Pump& pump) override;

private:
    Board& main_;
    const WorkPaths& paths_;
};

// The open dialog of "添加音乐": several MP3 files, the sample song
// preselected when the program folder has it. Empty when cancelled.
QStringList chooseMusicFiles(QWidget* parent, const WorkPaths& paths);

}  // namespace kvm

#pragma once

#include "media/media_import_window.h"

namespace kvm {

class WorkPaths;

// "添加歌词" (TForm7): the progress window of a lyric import, with the bar
// `ProgressBar_geci`.
class AddLyricsWindow : public MediaImportWindow {
    Q_OBJECT
public:
    AddLyricsWindow(Board& main, const WorkPaths& paths, QWidget* parent = nullptr);

protected:
    audio::MediaImportResult importFiles(const QStringList& files, const Progress& progress,
                                         const Pump& pump) override;

private:
    Board& main_;
    const WorkPaths& paths_;
};

// The open dialog of "添加歌词": several LRC files, the sample lyric file
// preselected when the program folder has it. Empty when cancelled.
QStringList chooseLyricFiles(QWidget* parent, const WorkPaths& paths);

}  // namespace kvm

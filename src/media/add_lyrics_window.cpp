/*
 * Shows the lyric import's progress window and runs a LyricImport against the main board and work
 * paths, handing it the window's progress and pump callbacks. chooseLyricFiles opens the file
 * dialog for LRC files, given the sample lyric path and the user's music folder.
 */
#include "media/add_lyrics_window.h"

#include <QStandardPaths>

#include "ui/open_files_dialog.h"
#include "core/work_paths.h"
#include "media/lyric_import.h"

namespace kvm {

AddLyricsWindow::AddLyricsWindow(Board& main, const WorkPaths& paths, QWidget* parent)
    : MediaImportWindow(QStringLiteral("TForm7"), QStringLiteral("添加歌词"), QStringLiteral("正在添加歌词，请稍候……"),
                        QStringLiteral("ProgressBar_geci"), parent),
      main_(main),
      paths_(paths) {}

audio::MediaImportResult AddLyricsWindow::importFiles(const QStringList& files, const Progress& progress,
                                                     const Pump& pump) {
    audio::LyricImport import(main_, paths_);
    import.progress = progress;
    import.pump = pump;
    // The import's result is passed back unchanged to the base window.
    return import.run(files);
}

QStringList chooseLyricFiles(QWidget* parent, const WorkPaths& paths) {
    // The extension pattern matches any letter case.
    return chooseFiles(parent, QStringLiteral("添加歌词"), QStringLiteral("添加歌词文件(LRC) (*.[lL][rR][cC])"), audio::sampleLyricPath(paths),
                       QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
}

}  // namespace kvm

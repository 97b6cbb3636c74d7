/*
 * Shows the music import's progress window and runs a MusicImport against the main board and work
 * paths, handing it the window's progress and pump callbacks. chooseMusicFiles opens the file
 * dialog for MP3 files, given the sample song path and the user's music folder.
 */
#include "media/add_music_window.h"

#include <QStandardPaths>

#include "ui/open_files_dialog.h"
#include "core/work_paths.h"
#include "media/music_import.h"

namespace kvm {

AddMusicWindow::AddMusicWindow(Board& main, const WorkPaths& paths, QWidget* parent)
    : MediaImportWindow(QStringLiteral("TForm6"), QStringLiteral("添加音乐"), QStringLiteral("正在添加音乐，请稍候……"),
                        QStringLiteral("ProgressBar_yinyue"), parent),
      main_(main),
      paths_(paths) {}

audio::MediaImportResult AddMusicWindow::importFiles(const QStringList& files, const Progress& progress,
                                                     const Pump& pump) {
    audio::MusicImport import(main_, paths_);
    import.progress = progress;
    import.pump = pump;
    // The import's result is passed back unchanged to the base window.
    return import.run(files);
}

QStringList chooseMusicFiles(QWidget* parent, const WorkPaths& paths) {
    // The extension pattern matches any letter case.
    return chooseFiles(parent, QStringLiteral("添加音乐"), QStringLiteral("添加音乐文件(MP3) (*.[mM][pP]3)"), audio::sampleSongPath(paths),
                       QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
}

}  // namespace kvm

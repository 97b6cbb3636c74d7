/*
 * Music import for the album: AddMusicWindow is a MediaImportWindow given its class name, caption,
 * wait text and progress bar name, and its importFiles passes the files on to an
 * audio::MusicImport bound to the main board and the work paths. chooseMusicFiles is the file
 * picker that finds the MP3 files to import. It returns an empty list when the dialog is not
 * accepted.
 */
#include "audio/add_music_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/work_paths.h"
#include "audio/music_import.h"

namespace kvm {

AddMusicWindow::AddMusicWindow(Board& main, const WorkPaths& paths, QWidget* parent)
    : MediaImportWindow(QStringLiteral("TForm6"), QStringLiteral("添加音乐"), QStringLiteral("正在添加音乐，请稍候……"),
                        QStringLiteral("ProgressBar_yinyue"), parent),
      main_(main),
      paths_(paths) {}

// A new MusicImport is made for each call, and the window's progress and pump callbacks are copied
// onto it before run, so the import reports through them.
audio::MediaImportResult AddMusicWindow::importFiles(const QStringList& files, const Progress& progress,
                                                     const Pump& pump) {
    audio::MusicImport import(main_, paths_);
    import.progress = progress;
    import.pump = pump;
    return import.run(files);
}

QStringList chooseMusicFiles(QWidget* parent, const WorkPaths& paths) {
    QFileDialog dialog(parent, QStringLiteral("添加音乐"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The pattern matches the extension in any letter case; the user sees only the filter's name.
    dialog.setNameFilter(QStringLiteral("添加音乐文件(MP3) (*.[mM][pP]3)"));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The dialog opens on the sample song when sampleSongPath finds one, selecting it. Otherwise
    // it opens on the user's music folder, or on the home folder when that location is not a
    // directory.
    const QString sample = audio::sampleSongPath(paths);
    if (!sample.isEmpty()) {
        dialog.setDirectory(QFileInfo(sample).absolutePath());
        dialog.selectFile(sample);
    } else {
        const QString start = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        dialog.setDirectory(QFileInfo(start).isDir() ? start : QDir::homePath());
    }
    if (dialog.exec() != QDialog::Accepted) return QStringList();
    return dialog.selectedFiles();
}

}  // namespace kvm

/*
 * Lyric import for the album: AddLyricsWindow is a MediaImportWindow given its class name,
 * caption, wait text and progress bar name, and its importFiles passes the files on to an
 * audio::LyricImport bound to the main board and the work paths. chooseLyricFiles is the file
 * picker that finds the LRC files to import. It returns an empty list when the dialog is not
 * accepted.
 */
#include "audio/add_lyrics_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/work_paths.h"
#include "audio/lyric_import.h"

namespace kvm {

AddLyricsWindow::AddLyricsWindow(Board& main, const WorkPaths& paths, QWidget* parent)
    : MediaImportWindow(QStringLiteral("TForm7"), QStringLiteral("添加歌词"), QStringLiteral("正在添加歌词，请稍候……"),
                        QStringLiteral("ProgressBar_geci"), parent),
      main_(main),
      paths_(paths) {}

// A new LyricImport is made for each call, and the window's progress and pump callbacks are copied
// onto it before run, so the import reports through them.
audio::MediaImportResult AddLyricsWindow::importFiles(const QStringList& files, const Progress& progress,
                                                     const Pump& pump) {
    audio::LyricImport import(main_, paths_);
    import.progress = progress;
    import.pump = pump;
    return import.run(files);
}

QStringList chooseLyricFiles(QWidget* parent, const WorkPaths& paths) {
    QFileDialog dialog(parent, QStringLiteral("添加歌词"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The pattern matches the extension in any letter case; the user sees only the filter's name.
    dialog.setNameFilter(QStringLiteral("添加歌词文件(LRC) (*.[lL][rR][cC])"));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The dialog opens on the sample lyric when sampleLyricPath finds one, selecting it. Otherwise
    // it opens on the user's music folder, or on the home folder when that location is not a
    // directory.
    const QString sample = audio::sampleLyricPath(paths);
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

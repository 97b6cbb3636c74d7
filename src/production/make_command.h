#pragma once

#include <QString>
#include <functional>
#include <memory>

class QFileDialog;

class QWidget;

namespace kvm {

class AlbumLengthDialog;
class Board;
class LyricTypeDialog;
class OutputSizeDialog;
class ProductionWindow;
class WorkPaths;

// The windows a make command ("VCD", "SVCD", "DVD", "AVI", "MP4", "序列图") goes through.
struct MakeWindows {
    AlbumLengthDialog* albumLength = nullptr;
    OutputSizeDialog* outputSize = nullptr;
    ProductionWindow* production = nullptr;
    LyricTypeDialog* lyricType = nullptr;
};

// Where the album goes: a file name, or for image sequences a new folder;
// empty when the user cancelled.
using ChooseOutput = std::function<QString(const QString& kind, const QString& format)>;

// One make command for `kind` ("VCD", "SVCD", "DVD", "AVI", "MP4" or "XLTP"):
// checks there are photos and that FFmpeg can encode the kind, asks for the
// size and the place, fills the export folders, asks which lyrics to show
// when there are songs and karaoke files, and makes the album in the
// production window. Problems go to `report`.
void runMakeCommand(Board& main, const WorkPaths& paths, const QString& kind, const MakeWindows& windows,
                    const ChooseOutput& chooseOutput, const std::function<void(const QString&)>& report);

// The save dialog of a make command, starting in `startFolder` with a
// proposed name filled in (proposedAlbumName).
std::unique_ptr<QFileDialog> makeAlbumSaveDialog(QWidget* parent, const QString& startFolder, const QString& kind,
                                                       const QString& format);
QString askAlbumOutput(QWidget* parent, const QString& startFolder, const QString& kind, const QString& format);

}  // namespace kvm

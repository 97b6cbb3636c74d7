#pragma once

#include <QString>

namespace kvm {

class Board;
class WorkPaths;

// What a make command knows once its dialogs are answered.
struct MakeChoice {
    QString kind;        // "VCD", "SVCD", "DVD", "AVI", "MP4" or "XLTP"
    QString chosenName;  // from the save dialog: a file, or for XLTP a new folder
    QString format;      // image sequences: "JPG", "BMP", "TGA" or "PCX"
};

struct MakeOutput {
    QString message;     // for the message box when the run cannot start
    QString outputPath;  // what the encoder writes
    QString shownName;   // the name the production window shows
    bool ok() const { return message.isEmpty(); }
};

// The file-side steps of a make command before the production window opens:
// the photo check, the image-sequence folder, the copies into the start and
// "run/" export folders, and the output name.
MakeOutput prepareMakeOutput(Board& main, const WorkPaths& paths, const MakeChoice& choice);

// The export folder that receives the photo bitmaps for a kind.
QString startFolderFor(const QString& kind);
// What the kind appends to the chosen name (".mpg", ".avi", ".mp4", or nothing).
QString extensionFor(const QString& kind);
// The name the save dialog proposes in `folder`: "我的相册" + the kind's
// extension (a folder name for image sequences), numbered 2, 3 … when that
// name is taken, so that nothing is overwritten by just pressing "保存".
QString proposedAlbumName(const QString& folder, const QString& kind);

}  // namespace kvm

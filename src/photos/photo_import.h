#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/import_result.h"
#include "photos/crop_geometry.h"

namespace kvm {

class Board;
class DrawSource;
class WorkPaths;

namespace photos {

// Names of the crop choices on the other-settings dialog's board ("True" or
// "False"); photo import reads them.
inline const QString kLandscapeFullScreenField = QStringLiteral("RadioButton_heng_quanping");
inline const QString kPortraitZoomedField = QStringLiteral("RadioButton_shu_jubufangda");
inline const QString kBySubjectField = QStringLiteral("CheckBox_renlian_zhuti");
CropSettings cropSettingsFrom(const Board& otherSettings);

using ImportResult = kvm::ImportResult;

// The whole "添加相片" import over the boards: headers, matching, template
// folders, tiles, crops and the photo list. `progress` gets (position,
// maximum) after every step; `pump` lets a window repaint.
class PhotoImport {
public:
    PhotoImport(Board& main, Board& window, const WorkPaths& paths, DrawSource& draws, CropSettings crop);

    std::function<void(int position, int maximum)> progress;
    std::function<void()> pump;
    // Threads that decode and write the photos; 0 means one per core. The
    // tables, the template draws and the working files come out the same
    // whatever the number.
    int workers = 0;

    ImportResult run(const QStringList& files);

private:
    void step();

    Board& main_;
    Board& window_;
    const WorkPaths& paths_;
    DrawSource& draws_;
    CropSettings crop_;
    int position_ = 0;
    int maximum_ = 0;
};

// Draws the 180 x 180 tile picture of photo row `row` (0-based) around
// `thumbnail` and writes it as tile picture row + 1; false with a message
// naming the file that could not be written.
bool writeTilePicture(Board& main, const WorkPaths& paths, int row, const QImage& thumbnail, QString* error);

// Draws the slot picture of photo row `row` with the automatic crop into
// its template instance folder (`folderPrefix` + folder number); false with a
// message naming the photo or the file that could not be written.
bool writeAutomaticCrop(const Board& main, const QString& folderPrefix, const WorkPaths& paths, int row,
                        const CropSettings& crop, QString* error);

// The automatic slot pictures of several rows, drawn on the import's
// workers from the moment it is made; each row's outcome is taken on the
// calling thread, in any order. The rows' cells are read when it is made.
class AutomaticCrops {
public:
    AutomaticCrops(const Board& main, const QString& folderPrefix, const WorkPaths& paths, const std::vector<int>& rows,
                   const CropSettings& crop, int workers = 0);
    ~AutomaticCrops();
    // Waits for row `row` (one of the rows given), letting `pump` run; empty
    // when its picture was written, else the message for the user.
    QString take(int row, const std::function<void()>& pump);

private:
    struct Jobs;
    std::unique_ptr<Jobs> jobs_;
};

// Rebuilds the visible photo list from the photo table and numbers the
// photo table 1 ... N.
void rebuildPhotoList(Board& main);

// After an import: copies the first photo into "file/" and "folder/" when
// those export folders exist, and writes "folder/folder.ini".
void copyFirstPhotoToExportFolders(Board& main, const WorkPaths& paths);

}  // namespace photos
}  // namespace kvm

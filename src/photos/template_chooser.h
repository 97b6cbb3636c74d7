#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "photos/crop_geometry.h"
#include "photos/template_change.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QTimer;

namespace kvm {
class Board;
class DrawSource;
class TemplatePlayer;
class WorkPaths;
}  // namespace kvm

namespace kvm::photos {

// The pictures a thumbnail of a template shows: the photos of the instance
// of `photoRow`, each cut to the proportions of the slot it would take in
// template-table row `templateRow` and made small; picture k - 1 for slot k.
std::vector<QImage> thumbnailPictures(const Board& main, int photoRow, int templateRow, int longSide = 480);

// "更换模板…": the templates for the instance of a photo, each playing as a
// small moving picture with the instance's own photos; choosing one (or
// "随机换一个") changes the instance's template.
class TemplateChooser : public QDialog {
public:
    TemplateChooser(Board& main, const WorkPaths& paths, DrawSource& draws, QWidget* parent = nullptr);
    ~TemplateChooser() override;

    std::function<CropSettings()> cropSettings;
    std::function<void(const QString&)> message;
    // After the instance of the row has its new template.
    std::function<void(int row)> changed;

    // Fills the chooser for photo row `row`; false with a message when the
    // row has no template instance.
    bool showFor(int row);
    // Gives the instance the template of template-table row `templateRow`.
    bool choose(int templateRow);
    bool chooseAtRandom();
    // "添加模板…" with the file chosen, and "删除模板" of a user template:
    // the library is loaded again and the chooser filled anew.
    bool addTemplate(const QString& file);
    bool removeTemplate(int templateRow);
    int itemCount() const;

private:
    struct Thumbnail;
    void fill();
    void step();
    void clearThumbnails();
    void reloadLibrary();

    Board& main_;
    const WorkPaths& paths_;
    DrawSource& draws_;
    int row_ = -1;
    QListWidget* list_ = nullptr;
    QLabel* note_ = nullptr;
    QCheckBox* all_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<std::unique_ptr<Thumbnail>> thumbnails_;
};

}  // namespace kvm::photos

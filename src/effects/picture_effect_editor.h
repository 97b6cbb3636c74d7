#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "core/work_paths.h"
#include "effects/picture_effect_rows.h"
#include "effects/preview_run.h"
#include "ui/skin_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace kvm::panels {
class RowDragList;
}

namespace kvm::effects::picture {

// "画面特效" (`TForm4`): the album's picture effects. The main window's table
// is the album's (an opened or recovered album fills it); the editor works
// on a copy taken when it opens and hands it back when it closes, if
// changed. A preview plays the effects' preview frames on the black
// 513 x 289 panel against a simulated album clock of 25 ticks per second,
// one tick every 40 ms.
class PictureEffectEditor : public SkinDialog {
    Q_OBJECT
public:
    static constexpr int kTickMs = 40;

    PictureEffectEditor(Board& main, const WorkPaths& paths, QWidget* parent = nullptr);
    ~PictureEffectEditor() override;

    // The command "画面特效": takes the album's effects, fills the inputs,
    // shows the editor modally and hands its table to the main window when
    // it closes.
    void open();
    // The steps of open() before and after the modal run.
    void takeAlbumEffects();
    void prepareInputs();
    void handOver();

    // Editor commands.
    void addCommand();
    void deleteCommand();
    void deleteAllCommand();
    void previewSelectedCommand();
    void previewAllCommand();
    void stopPreview();
    void closeCommand() override;

    // One tick of the preview clock.
    void tick();
    bool previewing() const;
    QString clockText() const;

    Table& effects() { return board().table(kEffectTable); }
    Table& visibleList() { return board().table(kVisibleList); }
    panels::RowDragList* list() const { return list_; }
    // The preview image of table row i while a preview runs, else null.
    QLabel* previewImage(int row) const;
    QWidget* previewPanel() const { return panel_; }

    QComboBox* minuteInput() const { return minutes_; }
    QComboBox* secondInput() const { return seconds_; }
    QComboBox* effectInput() const { return names_; }
    // The line saying what the chosen effect shows.
    QLabel* effectDescription() const { return description_; }
    QPushButton* button(const QString& caption) const;
    // Selects exactly these visible rows.
    void selectRows(const std::vector<int>& rows);
    // Reorders the table by a drop order and rebuilds the list.
    void reorder(const std::vector<int>& order);

    // How messages are shown (the main window's message box).
    std::function<void(const QString&)> message;

private:
    void say(const QString& text);
    void startPreview(const QString& mode);
    void createPreviewImages();
    void freePreviewImages();
    void setEditing(bool editing);
    void refreshList();
    void stepRowPreview(int row);

    Board& main_;
    WorkPaths paths_;
    QWidget* panel_;
    QLineEdit* clock_;
    QComboBox* minutes_;
    QComboBox* seconds_;
    QComboBox* names_;
    QLabel* description_;
    panels::RowDragList* list_;
    QTimer* timer_;
    std::vector<QWidget*> editingControls_;
    std::vector<QLabel*> images_;
    std::vector<int> counters_;
    int previewRow_ = -1;  // the one row a single preview steps
    PreviewRun run_;
};

}  // namespace kvm::effects::picture

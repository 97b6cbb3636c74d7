#pragma once

#include <QPointF>
#include <QString>
#include <functional>
#include <vector>

#include "effects/preview_run.h"
#include "effects/text_effect_rows.h"
#include "ui/skin_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace kvm::panels {
class RowDragList;
}

namespace kvm::effects {

// "文字特效" (`TForm3`): the album's text effects. The main window's table is
// the album's (an opened or recovered album fills it); the editor works on
// a copy taken when it opens and hands it back when it closes, if changed.
// A preview plays the effects on the black 513 x 289 panel against a
// simulated album clock of 25 ticks per second.
class TextEffectEditor : public SkinDialog {
    Q_OBJECT
public:
    explicit TextEffectEditor(Board& main, QWidget* parent = nullptr);
    ~TextEffectEditor() override;

    // The command "文字特效": takes the album's effects, resets the inputs,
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

    // One tick of the preview clock (the preview timer runs it every 50 ms).
    void tick();
    bool previewing() const;

    Table& effects() { return board().table(kEffectTable); }
    Table& visibleList() { return board().table(kVisibleList); }
    panels::RowDragList* list() const { return list_; }
    // The preview label of table row i while a preview runs, else null.
    QLabel* previewLabel(int row) const;
    QLabel* sampleLabel() const { return sample_; }

    // The inputs, for the tests and the Xvfb check.
    QLineEdit* textInput() const { return text_; }
    QComboBox* minuteInput() const { return minutes_; }
    QComboBox* secondInput() const { return seconds_; }
    QComboBox* effectInput() const { return names_; }
    QComboBox* colourInput() const { return colours_; }
    QComboBox* fontInput() const { return faces_; }
    QComboBox* sizeInput() const { return sizes_; }
    QCheckBox* boldInput() const { return bold_; }
    QCheckBox* italicInput() const { return italic_; }
    QCheckBox* underlineInput() const { return underline_; }
    QPushButton* button(const QString& caption) const;

    // How messages are shown (the main window's message box).
    std::function<void(const QString&)> message;

private:
    void say(const QString& text);
    void startPreview(const QString& mode);
    void createPreviewLabels();
    void freePreviewLabels();
    void setEditing(bool editing);
    void showSample();
    TextEffectInput currentInput() const;
    void refreshList();
    void reorder(const std::vector<int>& order);
    int selectedRow() const;

    Board& main_;
    QWidget* panel_;
    QLabel* sample_;
    QLineEdit* clock_;
    QLineEdit* text_;
    QComboBox* minutes_;
    QComboBox* seconds_;
    QComboBox* names_;
    QComboBox* colours_;
    QComboBox* faces_;
    QComboBox* sizes_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    panels::RowDragList* list_;
    QTimer* timer_;
    std::vector<QWidget*> editingControls_;
    std::vector<QLabel*> labels_;
    std::vector<QPointF> places_;
    PreviewRun run_;
    int previewRow_ = -1;  // the one row a single preview steps
};

}  // namespace kvm::effects

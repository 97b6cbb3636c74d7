#pragma once

#include <QSize>

#include "ui/skin_dialog.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QCheckBox;

namespace kvm {

// "相册时长": how long the album lasts. The album follows its photos; the
// music is cut to that length.
class AlbumLengthDialog : public SkinDialog {
    Q_OBJECT
public:
    AlbumLengthDialog(Board& main, QWidget* parent = nullptr);
    // Shows the dialog modally; with no music the photo option is checked.
    void open();
    bool photoLengthChecked() const;

private:
    Board& main_;
    QRadioButton* photoLength_;
    QCheckBox* loopFrames_;
};

// "其它设置": TV system, picture quality, the crops of whole-frame slots and
// whether automatic crops follow the faces and the subject.
class OtherSettingsDialog : public SkinDialog {
    Q_OBJECT
public:
    OtherSettingsDialog(Board& main, QWidget* parent = nullptr);

private:
    Board& main_;
};

// "输出相册尺寸": the output size (and for image sequences the format).
// Only the sizes the main board's picture quality gives are offered; a note
// beside the list names the limit when it leaves sizes out.
class OutputSizeDialog : public SkinDialog {
    Q_OBJECT
public:
    explicit OutputSizeDialog(const Board& main, QWidget* parent = nullptr);

    // Fills the lists for the kind and the current quality and shows the
    // dialog modally. False when the user closed it instead of starting
    // (close button, Escape or a close request).
    bool ask(const QString& kind);
    // The sizes offered, as the list shows them, and the note beside them.
    QStringList offeredSizes() const;
    QString capNote() const;
    QSize chosenSize() const;
    QString chosenFormat() const;  // image sequences: "JPG", "BMP", "TGA" or "PCX"

    void closeCommand() override;
    void selectSize(int index);
    void selectFormat(const QString& format);

private:
    // Fills the dialog as ask() does, without showing it.
    void fill(const QString& kind);

    const Board& main_;
    QString kind_;
    int defaultIndex_ = 0;
    QComboBox* sizes_;
    QComboBox* formats_;
    QLineEdit* sizeText_;
    QLineEdit* kindText_;
    QLabel* capNote_;
};

}  // namespace kvm

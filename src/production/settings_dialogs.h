#pragma once

#include <QSize>

#include "app/skin_dialog.h"

class QButtonGroup;
class QComboBox;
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

// "其它设置": TV system, picture quality and the crops of whole-frame slots.
class OtherSettingsDialog : public SkinDialog {
    Q_OBJECT
public:
    OtherSettingsDialog(Board& main, QWidget* parent = nullptr);

private:
    Board& main_;
};

// "输出相册尺寸": the output size (and for image sequences the format).
class OutputSizeDialog : public SkinDialog {
    Q_OBJECT
public:
    explicit OutputSizeDialog(QWidget* parent = nullptr);

    // Fills the lists for the kind and shows the dialog modally. False when
    // the user closed it instead of starting.
    bool ask(const QString& kind);
    QSize chosenSize() const;
    QString chosenFormat() const;  // image sequences: "JPG", "BMP", "TGA" or "PCX"

    void closeCommand() override;
    void selectSize(int index);
    void selectFormat(const QString& format);

private:
    QString kind_;
    QComboBox* sizes_;
    QComboBox* formats_;
    QLineEdit* sizeText_;
    QLineEdit* kindText_;
};

}  // namespace kvm

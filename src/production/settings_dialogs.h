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

class WorkPaths;

// "相册时长": how long the album lasts. The album follows its photos (the
// music is cut to that length) or its songs (each template stretched or
// cut where its picture stands still, its photos changing on the beats if
// asked); a choice the photos cannot fill is said at once.
class AlbumLengthDialog : public SkinDialog {
    Q_OBJECT
public:
    // `paths` finds the templates whose still parts the songs' length is
    // shared over; without them the choice is not checked here.
    AlbumLengthDialog(Board& main, QWidget* parent = nullptr, const WorkPaths* paths = nullptr);
    ~AlbumLengthDialog() override;
    // Shows the dialog modally; with no music the photo option is checked.
    void open();
    bool photoLengthChecked() const;
    // What the current choice makes of the album: empty when it fits.
    QString fitNote() const;
    // Picks the music's length (with the photos on the beats or not).
    void chooseMusicLength(bool onBeat);
    void choosePhotoLength();

private:
    void showChoice(const QString& choice);
    void checkFit();

    Board& main_;
    const WorkPaths* paths_;
    QRadioButton* photoLength_;
    QCheckBox* loopFrames_;
    QRadioButton* musicLength_;
    QCheckBox* onBeat_;
    QLabel* fitNote_;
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

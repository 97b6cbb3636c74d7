#pragma once

#include "ui/skin_dialog.h"

class QRadioButton;

namespace kvm {

// "歌词类型选择": before making an album that has songs and karaoke files,
// the user chooses LRC lines, karaoke lines or both.
class LyricTypeDialog : public SkinDialog {
    Q_OBJECT
public:
    explicit LyricTypeDialog(QWidget* parent = nullptr);

    // Selects "两种歌词都使用", shows the dialog modally and returns the
    // choice ("shiyong_lrc", "shiyong_ksc" or "shiyong_lrcksc").
    QString ask();
    QString choice() const;

private:
    QRadioButton* lrc_;
    QRadioButton* karaoke_;
    QRadioButton* both_;
};

}  // namespace kvm

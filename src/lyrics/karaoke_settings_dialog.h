#pragma once

#include "lyrics/karaoke_look.h"
#include "ui/skin_dialog.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kvm::audio {

// "卡拉OK设置" (`TForm48`): colours, face, size, styles and script of the
// loaded karaoke row. "确定" keeps the choices, "取消" drops them; each
// "默认" button puts its group back to the default look.
class KaraokeSettingsDialog : public SkinDialog {
    Q_OBJECT
public:
    explicit KaraokeSettingsDialog(QWidget* parent = nullptr);

    // Fills the boxes from a look. A colour or face the boxes do not list
    // is kept as it was unless the user picks another one.
    void load(const KaraokeLook& look);
    // load(), then shows the dialog modally; true with the chosen look in
    // `look` when "确定" closed it.
    bool edit(KaraokeLook* look);
    // "确定": takes the boxes' choices and closes.
    void confirm();

    const KaraokeLook& look() const { return look_; }

    // The "默认" buttons of the colour, render colour, face, size, style
    // and script groups, in that order.
    void restoreDefault(int group);

private:
    void readBoxes();

    KaraokeLook look_;
    QComboBox* colours_;
    QComboBox* renderColours_;
    QComboBox* faces_;
    QComboBox* sizes_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QRadioButton* simplified_;
    QRadioButton* traditional_;
};

}  // namespace kvm::audio

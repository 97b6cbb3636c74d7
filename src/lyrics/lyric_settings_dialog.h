#pragma once

#include <QColor>
#include <functional>

#include "ui/skin_dialog.h"
#include "lyrics/lyric_look.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QWidget;

namespace kvm::audio {

// "歌词设置" (`TForm16`): the look of one lyric, shown at once on a sample
// line on the 513 x 289 reference panel. "确定" keeps the choices in the
// lyric's row and shows them in the lyric list; "取消" leaves the row as it was.
class LyricSettingsDialog : public SkinDialog {
    Q_OBJECT
public:
    explicit LyricSettingsDialog(Board& main, QWidget* parent = nullptr);

    // Refills every box from lyric row `row`; false when there is no such row.
    bool load(int row);
    // load(), then shows the dialog modally; true when "确定" stored the look.
    bool edit(int row);
    // "确定": stores the look into the row and the lyric list, closes.
    void confirm();

    const LyricLook& look() const { return look_; }
    // The sample line as it is drawn on the reference panel.
    LyricLabel sampleLabel() const;

private:
    void setColour(int index);
    void setFace(const QString& face);
    void setSize(int size);
    void setStyles(bool bold, bool italic, bool underline);
    void setPlaces(HorizontalPlace horizontal, VerticalPlace vertical);
    void showLook();

    Board& main_;
    int row_ = -1;
    LyricLook look_;
    // The sample keeps its colour when a row names a colour the box does
    // not list, as the box keeps its entry.
    QColor sampleColour_ = Qt::white;
    bool updating_ = false;

    QWidget* sample_;
    QComboBox* colours_;
    QComboBox* faces_;
    QComboBox* sizes_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QRadioButton* horizontal_[3];
    QRadioButton* vertical_[3];
};

// The settings command ("歌词设置"): nothing without lyrics; the message
// "没有选中歌词文件！" when no lyric is selected (`currentLyric` < 0);
// otherwise the dialog for that lyric.
void runLyricSettings(Board& main, int currentLyric, LyricSettingsDialog& dialog,
                      const std::function<void(const QString&)>& message);

}  // namespace kvm::audio

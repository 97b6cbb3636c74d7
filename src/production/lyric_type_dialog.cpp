/*
 * A modal choice between LRC lines, karaoke lines or both, kept as text in the dialog's board
 * field. Each radio button writes its value as it is clicked, and OK only accepts. ask() resets
 * the choice to both before showing the dialog, so an earlier choice is never carried into the
 * next album.
 */
#include "production/lyric_type_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "album/lyric_type.h"

namespace kvm {

LyricTypeDialog::LyricTypeDialog(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm49"), QStringLiteral("歌词类型选择"), QSize(560, 260), parent) {
    // Gives the field its default before any button is clicked, so choice() has a value from the
    // start.
    board().define(audio::kLyricTypeField, audio::kLyricTypeDefault);
    lrc_ = new QRadioButton(QStringLiteral("使用LRC歌词"), this);
    karaoke_ = new QRadioButton(QStringLiteral("使用卡拉OK歌词"), this);
    both_ = new QRadioButton(QStringLiteral("两种歌词都使用"), this);
    lrc_->setGeometry(40, 60, 160, 26);
    karaoke_->setGeometry(210, 60, 170, 26);
    both_->setGeometry(390, 60, 160, 26);
    auto* note = new QLabel(QStringLiteral("说明：检测到已经添加了 LRC 歌词文件和卡拉OK歌词文件，选择后，点[确定]按钮开始制作"), this);
    note->setWordWrap(true);
    note->setGeometry(40, 105, 480, 48);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    // Centres the 90-wide button in the 560-wide dialog: 280 - 45 = 235.
    ok->setGeometry(560 / 2 - 45, 185, 90, 30);
    ok->setDefault(true);
    connect(lrc_, &QRadioButton::clicked, this, [this] { board().setText(audio::kLyricTypeField, audio::kUseLrc); });
    connect(karaoke_, &QRadioButton::clicked, this, [this] { board().setText(audio::kLyricTypeField, audio::kUseKaraoke); });
    connect(both_, &QRadioButton::clicked, this, [this] { board().setText(audio::kLyricTypeField, audio::kUseBoth); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString LyricTypeDialog::ask() {
    both_->setChecked(true);
    board().setText(audio::kLyricTypeField, audio::kUseBoth);
    // Closing without OK still returns whatever the field holds, at least the "both" value set
    // just above.
    exec();
    return choice();
}

QString LyricTypeDialog::choice() const { return board().text(audio::kLyricTypeField); }

}  // namespace kvm

/*
 * Implements a modal exit question whose layout switches between a two-button and a three-button
 * form. ask sets the text and button positions, then runs exec. confirm runs onConfirmed and
 * accepts; save runs onSave first and continues to confirm only when it returns true.
 */
#include "shell/exit_dialog.h"

#include <QLabel>
#include <QPushButton>

namespace kvm {

ExitDialog::ExitDialog(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm25"), QStringLiteral("退出本软件"), QSize(696, 240), parent) {
    question_ = new QLabel(QStringLiteral("确定要退出本软件吗？"), this);
    question_->setObjectName(QStringLiteral("Label_xianshi_xiaoxi_1"));
    // 8 + 680 + 8 = 696, so the centered text spans the dialog with an even margin.
    question_->setGeometry(8, 80, 680, 40);
    question_->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    question_->setFont(f);

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("Button_queding"));
    save_ = new QPushButton(QStringLiteral("保存"), this);
    save_->setObjectName(QStringLiteral("Button_baocun"));
    no_ = new QPushButton(QStringLiteral("取消"), this);
    no_->setObjectName(QStringLiteral("Button_quxiao"));
    // Making cancel the default means Enter keeps the program open.
    no_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &ExitDialog::confirm);
    connect(save_, &QPushButton::clicked, this, &ExitDialog::save);
    connect(no_, &QPushButton::clicked, this, &ExitDialog::cancel);
}

void ExitDialog::ask(bool unsavedChanges, const QString& albumName) {
    if (unsavedChanges) {
        question_->setText(QStringLiteral("相册“%1”还没有保存，退出前要保存吗？").arg(albumName));
        ok_->setText(QStringLiteral("不保存"));
        save_->show();
        // Three 90-pixel buttons with 25-pixel gaps: 188, 303 and 418, ending at 508 and leaving
        // 188 pixels on each side.
        save_->setGeometry(696 / 2 - 160, 170, 90, 28);
        ok_->setGeometry(696 / 2 - 45, 170, 90, 28);
        no_->setGeometry(696 / 2 + 70, 170, 90, 28);
    } else {
        question_->setText(QStringLiteral("确定要退出本软件吗？"));
        ok_->setText(QStringLiteral("确定"));
        save_->hide();
        // Two buttons with a 40-pixel gap: 238 and 368, ending at 458 and leaving 238 pixels on
        // each side.
        ok_->setGeometry(696 / 2 - 110, 170, 90, 28);
        no_->setGeometry(696 / 2 + 20, 170, 90, 28);
    }
    exec();
}

void ExitDialog::save() {
    // A save that did not happen (cancelled or failed) keeps the program open.
    if (!onSave || !onSave()) return;
    confirm();
}

QString ExitDialog::question() const { return question_->text(); }

void ExitDialog::confirm() {
    // onConfirmed runs while the dialog is still shown, before accept ends exec.
    if (onConfirmed) onConfirmed();
    accept();
}

}  // namespace kvm

#include "shell/exit_dialog.h"

#include <QLabel>
#include <QPushButton>

namespace kvm {

ExitDialog::ExitDialog(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm25"), QStringLiteral("退出本软件"), QSize(696, 240), parent) {
    question_ = new QLabel(QStringLiteral("确定要退出本软件吗？"), this);
    question_->setObjectName(QStringLiteral("Label_xianshi_xiaoxi_1"));
    question_->setGeometry(8, 80, 680, 40);
    question_->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    question_->setFont(f);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Button_queding"));
    ok->setGeometry(696 / 2 - 110, 170, 90, 28);
    auto* no = new QPushButton(QStringLiteral("取消"), this);
    no->setObjectName(QStringLiteral("Button_quxiao"));
    no->setGeometry(696 / 2 + 20, 170, 90, 28);
    no->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &ExitDialog::confirm);
    connect(no, &QPushButton::clicked, this, &ExitDialog::cancel);
}

void ExitDialog::ask() {
    question_->setText(QStringLiteral("确定要退出本软件吗？"));
    exec();
}

QString ExitDialog::question() const { return question_->text(); }

void ExitDialog::confirm() {
    if (onConfirmed) onConfirmed();
    accept();
}

}  // namespace kvm

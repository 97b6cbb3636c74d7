#include "ui/message_box.h"

#include <QLabel>
#include <QPushButton>

namespace kvm {

MessageBox::MessageBox(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm8"), QStringLiteral("提示信息"), QSize(584, 204), parent) {
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label_xianshi_xiaoxi"));
    label_->setGeometry(8, 60, 569, 65);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    label_->setFont(f);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Button_queding"));
    ok->setGeometry((584 - 90) / 2, 145, 90, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void MessageBox::showMessage(const QString& text) {
    label_->setText(text);
    board().setText(QStringLiteral("Label_xianshi_xiaoxi"), text);
    if (presenter) {
        presenter(text);
        return;
    }
    exec();
}

QString MessageBox::message() const { return label_->text(); }

}  // namespace kvm

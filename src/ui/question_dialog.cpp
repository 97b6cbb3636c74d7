/*
 * A skinned yes-or-no box. ask() sets the wrapped question text and runs the dialog modally. It
 * returns true only for an Accepted result, which "确定" gives. "取消" runs closeCommand(), so it ends
 * the same way as the close button and Escape, with a rejected result.
 */
#include "ui/question_dialog.h"

#include <QLabel>
#include <QPushButton>

namespace kvm {

namespace {

QFont songFont(int pixels) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

QuestionDialog::QuestionDialog(const QString& caption, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm_wenti"), caption, QSize(360, 150), parent) {
    question_ = new QLabel(this);
    question_->setFont(songFont(12));
    question_->setWordWrap(true);
    question_->setAlignment(Qt::AlignCenter);
    question_->setGeometry(20, 36, 320, 62);
    auto* yes = new QPushButton(QStringLiteral("确定"), this);
    yes->setFont(songFont(12));
    yes->setGeometry(80, 108, 90, 28);
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    auto* no = new QPushButton(QStringLiteral("取消"), this);
    no->setFont(songFont(12));
    no->setGeometry(190, 108, 90, 28);
    // "取消" goes through closeCommand(), so a subclass's close handling also covers this button.
    connect(no, &QPushButton::clicked, this, [this] { closeCommand(); });
}

bool QuestionDialog::ask(const QString& question) {
    question_->setText(question);
    return exec() == QDialog::Accepted;
}

}  // namespace kvm

/*
 * Shows a message in a skinned modal box with a centred, word-wrapped label and a default "确定"
 * button that accepts the dialog. showMessage puts the text on the label, grows the box to fit it,
 * and writes the same text to the board under the label's object name. It then either hands the
 * text to presenter or runs the box modally. message() reads the text back from the label.
 */
#include "ui/message_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <QPushButton>

namespace kvm {

MessageBox::MessageBox(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm8"), QStringLiteral("提示信息"), QSize(kBoxWidth, kBoxHeight), parent) {
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label_xianshi_xiaoxi"));
    label_->setGeometry(8, 60, kLabelWidth, kLabelHeight);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    label_->setFont(f);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("Button_queding"));
    // The button is centred: (584 - 90) / 2 = 247.
    ok_->setGeometry((kBoxWidth - 90) / 2, 145, 90, 28);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void MessageBox::showMessage(const QString& text) {
    label_->setText(text);
    fitToText();
    board().setText(QStringLiteral("Label_xianshi_xiaoxi"), text);
    // With a presenter set, exec() is never reached, so the call does not block.
    if (presenter) {
        presenter(text);
        return;
    }
    exec();
}

QString MessageBox::message() const { return label_->text(); }

// The box keeps its size for short messages and grows downwards for long
// ones, as far as the screen allows, so no line is cut off at the bottom.
void MessageBox::fitToText() {
    // This is the label's wrapped height at its fixed width, plus a 4-pixel margin.
    const int needed = label_->heightForWidth(kLabelWidth) + 4;
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    // This is the screen height left over after the base box and a 40-pixel margin. It falls back
    // to 600 when no screen is known.
    const int room = shown ? shown->availableGeometry().height() - kBoxHeight - 40 : 600;
    // Short text gives a negative difference, which is clamped to 0. For example, needed 125 gives
    // extra 60, so the box is 264 high, the label 125 high and the button at y 205.
    const int extra = std::clamp(needed - kLabelHeight, 0, std::max(0, room));
    setFixedSize(kBoxWidth, kBoxHeight + extra);
    label_->setGeometry(8, 60, kLabelWidth, kLabelHeight + extra);
    ok_->move(ok_->x(), 145 + extra);
}

}  // namespace kvm

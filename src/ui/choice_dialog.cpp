/*
 * Shows a skinned question with a row of buttons and reports which one was picked. The constructor
 * makes the word-wrapped plain-text question label. Each ask() call rebuilds the buttons, sizes
 * the label and the dialog to the measured question, and then runs modally. Every button click
 * stores its index and accepts; a close through closeCommand() picks the last button.
 */
#include "ui/choice_dialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace kvm {

namespace {

constexpr int kWidth = 520;
constexpr int kMargin = 24;
constexpr int kTextTop = 44;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 14;

QFont songFont(int pixels) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

ChoiceDialog::ChoiceDialog(const QString& caption, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm_xuanze"), caption, QSize(kWidth, 160), parent) {
    question_ = new QLabel(this);
    question_->setObjectName(QStringLiteral("Label_wenti"));
    question_->setFont(songFont(13));
    question_->setWordWrap(true);
    question_->setTextFormat(Qt::PlainText);
    question_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int ChoiceDialog::ask(const QString& text, const QStringList& choices) {
    // Old buttons go first, so asking again on the same dialog never stacks a second row.
    qDeleteAll(buttons_);
    buttons_.clear();
    question_->setText(text);
    const int textWidth = kWidth - 2 * kMargin;
    const QRect needed = QFontMetrics(question_->font())
                             .boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text);
    // The text is measured at 472 pixels wide (520 less both margins) and is at least 40 high: a
    // short question gives a row at 44 + 40 + 20 = 104 and a dialog 152 high.
    const int textHeight = std::max(40, needed.height() + 4);
    question_->setGeometry(kMargin, kTextTop, textWidth, textHeight);
    const int row = kTextTop + textHeight + 20;
    const int count = int(choices.size());
    // Two buttons make 2 * 100 + 14 = 214 pixels, so they start at x 153 and 267, centred in the
    // 520-pixel dialog.
    const int rowWidth = count * kButtonWidth + std::max(0, count - 1) * kButtonGap;
    for (int i = 0; i < count; ++i) {
        auto* b = new QPushButton(choices[i], this);
        b->setFont(songFont(12));
        b->setGeometry((kWidth - rowWidth) / 2 + i * (kButtonWidth + kButtonGap), row, kButtonWidth, kButtonHeight);
        b->setDefault(i == 0);
        connect(b, &QPushButton::clicked, this, [this, i] {
            chosen_ = i;
            accept();
        });
        buttons_ << b;
    }
    setFixedSize(kWidth, row + kButtonHeight + 20);
    // Set before exec() so a dialog closed without a click returns the last index; with no choices
    // that is -1.
    chosen_ = count - 1;
    exec();
    return chosen_;
}

QString ChoiceDialog::question() const { return question_->text(); }

void ChoiceDialog::closeCommand() {
    // With no buttons this is -1, the same result ask() gives then.
    chosen_ = int(buttons_.size()) - 1;
    closeDialog();
}

}  // namespace kvm

#pragma once

#include <QList>
#include <QStringList>

#include "ui/skin_dialog.h"

class QLabel;
class QPushButton;

namespace kvm {

// A skinned question with buttons of the caller's choosing, the last of
// which is the way out ("取消", "放弃"): the close button and Escape choose
// it too. The dialog grows to hold a long question.
class ChoiceDialog : public SkinDialog {
    Q_OBJECT
public:
    explicit ChoiceDialog(const QString& caption, QWidget* parent = nullptr);

    // Asks modally; the index of the button chosen.
    int ask(const QString& question, const QStringList& buttons);
    QString question() const;
    const QList<QPushButton*>& buttons() const { return buttons_; }

    void closeCommand() override;

private:
    QLabel* question_;
    QList<QPushButton*> buttons_;
    int chosen_ = -1;
};

}  // namespace kvm

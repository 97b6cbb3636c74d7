#pragma once

#include <functional>

#include "ui/skin_dialog.h"

class QLabel;

namespace kvm {

// "退出本软件": asks once before the program cleans up and ends.
class ExitDialog : public SkinDialog {
    Q_OBJECT
public:
    explicit ExitDialog(QWidget* parent = nullptr);

    // Sets the question and shows the dialog modally.
    void ask();
    QString question() const;

    // Run by "确定" before the dialog closes.
    std::function<void()> onConfirmed;

    // "确定" and "取消" as commands, for the buttons and for tests.
    void confirm();
    void cancel() { closeCommand(); }

private:
    QLabel* question_;
};

}  // namespace kvm

#pragma once

#include "ui/skin_dialog.h"

class QLabel;

namespace kvm {

// A skinned yes-or-no question: "确定" and "取消" (the close button and
// Escape answer "取消").
class QuestionDialog : public SkinDialog {
    Q_OBJECT
public:
    QuestionDialog(const QString& caption, QWidget* parent = nullptr);
    // Asks modally; true for "确定".
    bool ask(const QString& question);

private:
    QLabel* question_;
};

}  // namespace kvm

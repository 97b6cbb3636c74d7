#pragma once

#include "ui/skin_dialog.h"

class QLabel;
class QPushButton;

namespace kvm {

// "提示信息": the modal box through which the program tells the user about
// a problem, with one message and "确定".
class MessageBox : public SkinDialog {
    Q_OBJECT
public:
    explicit MessageBox(QWidget* parent = nullptr);

    // Sets `Label_xianshi_xiaoxi` and shows the box modally.
    void showMessage(const QString& text);
    QString message() const;

    // Tests replace the modal show with a recorder.
    std::function<void(const QString&)> presenter;

private:
    static constexpr int kBoxWidth = 584;
    static constexpr int kBoxHeight = 204;
    static constexpr int kLabelWidth = 569;
    static constexpr int kLabelHeight = 65;
    void fitToText();

    QLabel* label_;
    QPushButton* ok_;
};

}  // namespace kvm

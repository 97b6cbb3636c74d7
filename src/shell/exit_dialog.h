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

    // Sets the question and shows the dialog modally. With unsaved changes
    // in album `albumName` it offers "保存" / "不保存" / "取消" instead.
    void ask(bool unsavedChanges = false, const QString& albumName = QString());
    QString question() const;

    // Run by "确定" (and "不保存") before the dialog closes.
    std::function<void()> onConfirmed;
    // Run by "保存": true when the album was saved, then the exit goes on.
    std::function<bool()> onSave;

    // "确定", "保存" and "取消" as commands, for the buttons and for tests.
    void confirm();
    void save();
    void cancel() { closeCommand(); }

private:
    QLabel* question_;
    class QPushButton* ok_;
    class QPushButton* save_;
    class QPushButton* no_;
};

}  // namespace kvm

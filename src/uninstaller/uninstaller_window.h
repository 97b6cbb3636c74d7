#pragma once

#include <functional>

#include "ui/skin_dialog.h"
#include "uninstaller/removal.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kvm::uninstall {

// "确定操作": asks once, runs the removal on "确定", then slides in the panel
// that shows the program folder with its "打开文件目录" button. Every way out
// ends the process with exit code 0.
class UninstallerWindow : public SkinDialog {
    Q_OBJECT
public:
    UninstallerWindow(const QString& programFolder, const Places& places, const QString& recordPath,
                      QWidget* parent = nullptr);

    // The ways out to the system; tests replace them with recorders.
    std::function<void(int)> endProcess;
    std::function<void(const QString&)> showError;
    // Opens the folder in the desktop's file manager; false when none could.
    std::function<bool(const QString&)> openFolder;

    void confirm();
    void cancel();
    void openProgramFolder();
    void closeCommand() override { cancel(); }

    bool sliding() const;
    const RemovalResult& result() const { return result_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override { cancel(); }

private:
    void slideStep();
    void end(int code);

    QString programFolder_;
    Places places_;
    QString recordPath_;
    RemovalResult result_;
    bool ended_ = false;
    bool placed_ = false;
    QLabel* question_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QWidget* panel_;
    QLabel* done_;
    QLineEdit* folderEdit_;
    QPushButton* openButton_;
    QTimer* slideTimer_;
};

}  // namespace kvm::uninstall

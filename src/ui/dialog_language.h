#pragma once

#include <QString>

class QCoreApplication;

namespace kvm {

// Loads Qt's own Chinese texts (file dialogs: "查找范围", "文件名", "打开",
// "取消", ...) from Qt's translations folder. False when the files are not
// installed; the dialogs then stay in English.
bool installChineseQtTexts(QCoreApplication& app);

// Where a file dialog starts: the folder used last when it still exists,
// else the user's standard folder of its kind (Pictures, Videos), else home.
class DialogFolder {
public:
    explicit DialogFolder(QString standardFolder) : standard_(std::move(standardFolder)) {}
    QString start() const;
    // Remembers the folder of a chosen file or folder.
    void remember(const QString& chosenPath);

private:
    QString standard_;
    QString last_;
};

}  // namespace kvm

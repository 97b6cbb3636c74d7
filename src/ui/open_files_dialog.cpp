#include "ui/open_files_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kvm {

QStringList chooseFiles(QWidget* parent, const QString& title, const QString& filter, const QString& preselected,
                        const QString& startFolder) {
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(filter);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!preselected.isEmpty()) {
        dialog.setDirectory(QFileInfo(preselected).absolutePath());
        dialog.selectFile(preselected);
    } else {
        dialog.setDirectory(QFileInfo(startFolder).isDir() ? startFolder : QDir::homePath());
    }
    if (dialog.exec() != QDialog::Accepted) return QStringList();
    return dialog.selectedFiles();
}

}  // namespace kvm

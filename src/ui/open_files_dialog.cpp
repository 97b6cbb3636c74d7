#include "ui/open_files_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "core/native_path.h"

namespace kvm {

namespace {

// "名字 (*.a *.b)" -> {"*.a", "*.b"}.
QStringList filterPatterns(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return {QStringLiteral("*")};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool matchesAny(const QString& name, const QStringList& patterns) {
    for (const QString& p : patterns)
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch()) return true;
    return false;
}

}  // namespace

QStringList chooseFiles(QWidget* parent, const QString& title, const QString& filter, const QString& preselected,
                        const QString& startFolder) {
    QFileDialog dialog(parent, title);
    // Qt's own dialog, so that the list below can join it; a desktop's
    // dialog hands names back through the same lossy decoding.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(filter);
    dialog.setOption(QFileDialog::HideNameFilterDetails);

    // Qt's folder listing leaves out names that are not UTF-8 (a GBK name
    // from an old archive); they are listed here, read as well as they can
    // be, and chosen by their bytes.
    auto* rawBox = new QWidget(&dialog);
    rawBox->setObjectName(QStringLiteral("rawNamedFiles"));
    auto* rawLayout = new QVBoxLayout(rawBox);
    rawLayout->setContentsMargins(0, 0, 0, 0);
    rawLayout->addWidget(new QLabel(QStringLiteral("名字不是 UTF-8 编码的文件（按推测的编码显示）："), rawBox));
    auto* rawList = new QListWidget(rawBox);
    rawList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rawList->setMaximumHeight(110);
    rawLayout->addWidget(rawList);
    auto* addRaw = new QPushButton(QStringLiteral("添加选中的这些文件"), rawBox);
    addRaw->setEnabled(false);
    rawLayout->addWidget(addRaw, 0, Qt::AlignRight);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(rawBox, grid->rowCount(), 0, 1, grid->columnCount());
    else
        rawBox->hide();

    const QStringList patterns = filterPatterns(filter);
    bool grown = false;
    auto listRaw = [&](const QString& folder) {
        rawList->clear();
        for (const QString& path : rawNamedFiles(folder)) {
            if (!matchesAny(QFileInfo(path).fileName(), patterns)) continue;
            auto* item = new QListWidgetItem(readableFileName(path), rawList);
            item->setData(Qt::UserRole, path);
        }
        rawBox->setVisible(rawList->count() > 0 && dialog.layout());
        // The dialog was laid out without the list: make room for it once,
        // within the screen.
        if (rawBox->isVisible() && !grown) {
            grown = true;
            int height = dialog.height() + rawBox->sizeHint().height();
            if (const QScreen* screen = dialog.screen())
                height = std::min(height, screen->availableGeometry().height() - 40);
            if (height > dialog.height()) dialog.resize(dialog.width(), height);
        }
    };
    // The model's root follows the dialog whatever the way there (a typed
    // path, the arrows, a double click); directoryEntered misses a typed one.
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::rootPathChanged, rawList, listRaw);
    else
        QObject::connect(&dialog, &QFileDialog::directoryEntered, rawList, listRaw);
    QObject::connect(rawList, &QListWidget::itemSelectionChanged, addRaw,
                     [&] { addRaw->setEnabled(!rawList->selectedItems().isEmpty()); });
    QStringList rawChosen;
    QObject::connect(addRaw, &QPushButton::clicked, &dialog, [&] {
        for (const QListWidgetItem* item : rawList->selectedItems()) rawChosen << item->data(Qt::UserRole).toString();
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    });

    if (!preselected.isEmpty()) {
        dialog.setDirectory(QFileInfo(preselected).absolutePath());
        dialog.selectFile(preselected);
    } else {
        dialog.setDirectory(QFileInfo(startFolder).isDir() ? startFolder : QDir::homePath());
    }
    listRaw(dialog.directory().absolutePath());
    if (dialog.exec() != QDialog::Accepted) return QStringList();
    if (!rawChosen.isEmpty()) return rawChosen;
    return dialog.selectedFiles();
}

}  // namespace kvm

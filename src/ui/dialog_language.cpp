#include "ui/dialog_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace kvm {

bool installChineseQtTexts(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase carries the dialogs' texts; the translator lives as long as the app.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QString DialogFolder::start() const {
    for (const QString& folder : {last_, standard_})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

void DialogFolder::remember(const QString& chosenPath) {
    if (chosenPath.isEmpty()) return;
    const QFileInfo info(chosenPath);
    // A new image-sequence folder does not exist yet: its parent is the place.
    last_ = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

}  // namespace kvm

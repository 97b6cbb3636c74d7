#include "templates/user_template_folder.h"

#include <QDir>
#include <QFileInfo>

namespace kvm::library {

QString userTemplateFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The base directory specification: a relative value is to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/Kalvimo2017/templates/");
}

bool isUserTemplate(const QString& moviePackage) {
    if (moviePackage.isEmpty()) return false;
    return QDir::cleanPath(QFileInfo(moviePackage).absoluteFilePath()).startsWith(userTemplateFolder());
}

}  // namespace kvm::library

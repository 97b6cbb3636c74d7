#include "templates/user_template_folder.h"

#include <QDir>
#include <QFileInfo>

namespace kvm::library {

QString userTemplateFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG_DATA_HOME holding a relative path is not a usable folder: such a value is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/Kalvimo2017/templates/");
}

bool isUserTemplate(const QString& moviePackage) {
    if (moviePackage.isEmpty()) return false;
    return QDir::cleanPath(QFileInfo(moviePackage).absoluteFilePath()).startsWith(userTemplateFolder());
}

}  // namespace kvm::library

#pragma once

#include <QString>

namespace kvm::library {

// The folder of the user's own templates, one folder per template:
// $XDG_DATA_HOME/Kalvimo2017/templates/ (~/.local/share when unset).
QString userTemplateFolder();
// True when `moviePackage` lies in the user's template folder.
bool isUserTemplate(const QString& moviePackage);

}  // namespace kvm::library

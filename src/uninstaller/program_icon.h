#pragma once

#include <QImage>
#include <QString>

namespace kvm::uninstall {

// The program's icon at size × size, drawn by the skin's own painter.
QImage programIcon(int size);

// Writes the icon as PNG, carrying the program folder under the text key
// iconFolderKey() so the Uninstaller later knows the file for its own.
bool writeProgramIcon(int size, const QString& outPath, const QString& programFolder);

}  // namespace kvm::uninstall

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kvm::uninstall {

// Reading the few parts of a freedesktop desktop entry the Uninstaller needs
// to tell its own shortcuts from anybody else's.

// The value of `key` in the "[Desktop Entry]" group, with the string escapes
// (\s \n \t \r \\) resolved; a null string when the key is missing.
QString desktopEntryValue(const QByteArray& content, const QString& key);

// Splits an Exec value (already string-unescaped) into its arguments:
// double quotes group, and inside them a backslash takes the next of
// " ` $ \ literally; "%%" stands for "%". Field codes such as %f are dropped.
// `ok` turns false for an unterminated quote.
QStringList splitExec(const QString& exec, bool* ok = nullptr);

// The reverse: one argument as an Exec value in a file, always quoted, with
// every escape the format asks for (as scripts/install-desktop.sh writes it).
QString execFieldForPath(const QString& path);

}  // namespace kvm::uninstall

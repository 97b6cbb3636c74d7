#pragma once

#include <QByteArray>
#include <QString>

namespace kvm {

// Text files reach us from users in two encodings: UTF-8 (with or without a
// byte-order mark) and the Chinese legacy code page. Valid UTF-8 wins;
// anything else is read as GB18030, which never fails.
QString decodeText(const QByteArray& bytes);

// Reads a whole file and decodes it; false when the file cannot be read.
bool readTextFile(const QString& path, QString* text);

}  // namespace kvm

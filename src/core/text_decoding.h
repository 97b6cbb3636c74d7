#pragma once

#include <QByteArray>
#include <QString>

namespace kvm {

// Text files reach us from users in UTF-8 (with or without a byte-order
// mark), UTF-16 with a byte-order mark (LE or BE) and the Chinese legacy code
// page. A UTF-16 mark decides; otherwise valid UTF-8 wins, then a
// single-byte European code page when a charset detector is sure of one,
// and anything else is read as GB18030, which never fails.
QString decodeText(const QByteArray& bytes);

// Reads a whole file and decodes it; false when the file cannot be read.
bool readTextFile(const QString& path, QString* text);

enum class TextFileRead { Ok, CannotOpen, TooLarge };

// As above, but a file of more than `maxBytes` is not decoded (TooLarge,
// `text` empty); no more than maxBytes + 1 bytes are read.
TextFileRead readTextFile(const QString& path, qint64 maxBytes, QString* text);

}  // namespace kvm

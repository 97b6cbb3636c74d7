#pragma once

#include <QByteArray>
#include <QString>

namespace kvm {

// Text files reach us from users in UTF-8 (with or without a byte-order
// mark), UTF-16 with a byte-order mark (LE or BE) and the Chinese legacy code
// page (GBK, or Big5 from Taiwan and Hong Kong). A UTF-16 or UTF-8 mark
// decides (bad bytes become U+FFFD); otherwise valid UTF-8 wins, then a
// single-byte European code page when a charset detector is sure of one,
// then Big5 when the bytes read as its common characters, and anything else
// is read as GB18030, which never fails.
QString decodeText(const QByteArray& bytes);

// Reads a whole file and decodes it; false when the file cannot be read.
bool readTextFile(const QString& path, QString* text);

enum class TextFileRead { Ok, CannotOpen, TooLarge };

// As above, but a file of more than `maxBytes` is not decoded (TooLarge,
// `text` empty); no more than maxBytes + 1 bytes are read.
TextFileRead readTextFile(const QString& path, qint64 maxBytes, QString* text);

}  // namespace kvm

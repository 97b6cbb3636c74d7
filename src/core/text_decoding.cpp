#include "core/text_decoding.h"

#include <QFile>
#include <QStringDecoder>

#include "core/legacy_charset.h"

namespace kvm {

QString decodeText(const QByteArray& bytes) {
    // Windows editors save "Unicode" text as UTF-16 with a mark; read as
    // UTF-8 or GB18030 it would be NULs between the characters.
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    if (utf16le || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(utf16le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(data);
        if (!utf8.hasError()) return text;
    }
    // A detector sure of a European code page wins over the Chinese one,
    // which would read every byte above 127 as half a Chinese character.
    const QString european = europeanCodePage(data);
    if (!european.isEmpty()) {
        QStringDecoder page(european.toLatin1().constData());
        if (page.isValid()) return page.decode(data);
    }
    QStringDecoder gb("GB18030");
    if (gb.isValid()) return gb.decode(data);
    return QString::fromLatin1(data);
}

bool readTextFile(const QString& path, QString* text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    *text = decodeText(f.readAll());
    return true;
}

TextFileRead readTextFile(const QString& path, qint64 maxBytes, QString* text) {
    text->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return TextFileRead::CannotOpen;
    // Reading one byte past the limit tells a file at the limit from a larger
    // one without trusting the size the file system reports.
    const QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return TextFileRead::TooLarge;
    *text = decodeText(bytes);
    return TextFileRead::Ok;
}

}  // namespace kvm

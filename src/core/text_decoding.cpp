#include "core/text_decoding.h"

#include <algorithm>
#include <optional>

#include <QFile>
#include <QStringDecoder>

#include "core/legacy_charset.h"
#include "core/native_path.h"

namespace kvm {

namespace {

// UTF-16 saved without a mark: lyric files are full of digits and brackets,
// which put a NUL in every other byte. Read as UTF-8 (which would accept
// them) or GB18030 the lines would be garbage with NULs between.
std::optional<QStringDecoder::Encoding> utf16WithoutMark(const QByteArray& data) {
    const qsizetype pairs = std::min<qsizetype>(data.size() / 2, 8192);
    if (pairs < 4) return std::nullopt;
    qsizetype evenNuls = 0, oddNuls = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        if (data[2 * i] == '\0') ++evenNuls;
        if (data[2 * i + 1] == '\0') ++oddNuls;
    }
    // Chinese characters such as U+4E00 put a NUL on the other side now and
    // then; the markup's NULs outnumber them by far.
    if (oddNuls * 4 >= pairs && evenNuls * 3 < oddNuls) return QStringDecoder::Utf16LE;
    if (evenNuls * 4 >= pairs && oddNuls * 3 < evenNuls) return QStringDecoder::Utf16BE;
    return std::nullopt;
}

}  // namespace

QString decodeText(const QByteArray& bytes) {
    // Windows editors save "Unicode" text as UTF-16 with a mark; read as
    // UTF-8 or GB18030 it would be NULs between the characters.
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    if (utf16le || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(utf16le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    if (const auto encoding = utf16WithoutMark(bytes)) {
        QStringDecoder utf16(*encoding, QStringDecoder::Flag::Stateless);
        const QString text = utf16.decode(bytes);
        if (!utf16.hasError()) return text;
    }
    QByteArray data = bytes;
    // A UTF-8 mark decides as the UTF-16 ones do: a stray bad byte in such a
    // file becomes one replacement character, not a reason to read the
    // whole file in another code page.
    const bool utf8Marked = data.startsWith("\xEF\xBB\xBF");
    if (utf8Marked) data.remove(0, 3);
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(data);
        if (!utf8.hasError() || utf8Marked) return text;
    }
    if (readsAsBig5(data)) {
        QStringDecoder big5("Big5", QStringDecoder::Flag::Stateless);
        return big5.decode(data);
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
    QFile f;
    if (!openNativeForReading(f, path)) return false;
    *text = decodeText(f.readAll());
    return true;
}

TextFileRead readTextFile(const QString& path, qint64 maxBytes, QString* text) {
    text->clear();
    QFile f;
    if (!openNativeForReading(f, path)) return TextFileRead::CannotOpen;
    // Reading one byte past the limit tells a file at the limit from a larger
    // one without trusting the size the file system reports.
    const QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return TextFileRead::TooLarge;
    *text = decodeText(bytes);
    return TextFileRead::Ok;
}

}  // namespace kvm

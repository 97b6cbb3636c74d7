#include "core/legacy_charset.h"

#include <QStringDecoder>
#include <QStringList>
#include <memory>
#include <uchardet/uchardet.h>

namespace kvm {

namespace {

// What the detector's European answers are read as. On short texts it
// often names a Mac or DOS Latin page where the file is Windows-1252 (a
// "can’t" comes back as MAC-CENTRALEUROPE), so the Latin pages other than
// the Central European ones are read as Windows-1252, the superset of
// ISO 8859-1 that Windows editors write; Cyrillic and Greek keep their
// page. Anything else (Chinese, Arabic, Hebrew, Thai ...) gives nothing.
QString pageForAnswer(const QString& answer) {
    static const QStringList kAsNamed = {
        QStringLiteral("WINDOWS-1251"), QStringLiteral("WINDOWS-1253"), QStringLiteral("ISO-8859-5"),
        QStringLiteral("ISO-8859-7"),   QStringLiteral("KOI8-R"),       QStringLiteral("KOI8-U"),
        QStringLiteral("IBM855"),       QStringLiteral("IBM866"),       QStringLiteral("MAC-CYRILLIC"),
    };
    static const QStringList kCentral = {QStringLiteral("WINDOWS-1250"), QStringLiteral("ISO-8859-2"),
                                         QStringLiteral("IBM852"), QStringLiteral("ISO-8859-16")};
    static const QStringList kWestern = {
        QStringLiteral("WINDOWS-1252"), QStringLiteral("WINDOWS-1254"), QStringLiteral("WINDOWS-1257"),
        QStringLiteral("ISO-8859-1"),   QStringLiteral("ISO-8859-3"),   QStringLiteral("ISO-8859-4"),
        QStringLiteral("ISO-8859-9"),   QStringLiteral("ISO-8859-10"),  QStringLiteral("ISO-8859-13"),
        QStringLiteral("ISO-8859-15"),  QStringLiteral("MAC-CENTRALEUROPE"),
    };
    if (kAsNamed.contains(answer, Qt::CaseInsensitive)) return answer;
    if (kCentral.contains(answer, Qt::CaseInsensitive)) return QStringLiteral("windows-1250");
    if (kWestern.contains(answer, Qt::CaseInsensitive)) return QStringLiteral("windows-1252");
    return {};
}

// Whether the bytes above 127 come in the pairs of the common Chinese
// characters (both bytes 0xA1 and up), as GB2312/GBK text does. European
// text breaks such pairs at every word of odd length or letter next to a
// plain one; the detector alone takes short Chinese lines for Greek or
// Arabic.
bool readsAsChinesePairs(const QByteArray& bytes) {
    int pairs = 0;
    int strays = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) continue;
        if (lead >= 0xA1 && lead <= 0xF7 && i + 1 < bytes.size() && uchar(bytes[i + 1]) >= 0xA1) {
            ++pairs;
            ++i;
        } else {
            ++strays;
        }
    }
    return pairs > 0 && pairs * 10 >= (pairs + strays) * 9;
}

}  // namespace

bool readsAsBig5(const QByteArray& bytes) {
    long long pairs = 0, big5Common = 0, gb2312Hanzi = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) continue;
        const uchar trail = uchar(bytes[i + 1]);
        ++pairs;
        // Big5's punctuation and frequent characters: A140-C67E; GB2312's
        // characters: B0A1-F7FE.
        if (lead >= 0xA1 && lead <= 0xC6 && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)))
            ++big5Common;
        if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE) ++gb2312Hanzi;
        ++i;
    }
    if (pairs == 0 || big5Common * 10 < pairs * 9 || gb2312Hanzi * 10 >= pairs * 7) return false;
    QStringDecoder big5("Big5", QStringDecoder::Flag::Stateless);
    if (!big5.isValid()) return false;
    const QString text = big5.decode(bytes);
    return !big5.hasError() && !text.contains(QChar::ReplacementCharacter);
}

QString europeanCodePage(const QByteArray& bytes) {
    const std::unique_ptr<struct uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.constData(), size_t(bytes.size())) != 0) return {};
    uchardet_data_end(detector.get());
    // An empty answer is the detector's way of saying it is not sure.
    const QString page = pageForAnswer(QString::fromLatin1(uchardet_get_charset(detector.get())));
    if (page.isEmpty() || readsAsChinesePairs(bytes)) return {};
    return page;
}

}  // namespace kvm

#include "core/legacy_charset.h"

#include <QStringList>
#include <memory>
#include <uchardet/uchardet.h>

namespace kvm {

namespace {

// Code pages of European languages; the detector's other single-byte
// answers (Arabic, Hebrew, Thai, Vietnamese) are left to GB18030 as before.
bool isEuropean(const QString& name) {
    static const QStringList kPages = {
        QStringLiteral("WINDOWS-1250"), QStringLiteral("WINDOWS-1251"), QStringLiteral("WINDOWS-1252"),
        QStringLiteral("WINDOWS-1253"), QStringLiteral("WINDOWS-1254"), QStringLiteral("WINDOWS-1257"),
        QStringLiteral("ISO-8859-1"),   QStringLiteral("ISO-8859-2"),   QStringLiteral("ISO-8859-3"),
        QStringLiteral("ISO-8859-4"),   QStringLiteral("ISO-8859-5"),   QStringLiteral("ISO-8859-7"),
        QStringLiteral("ISO-8859-9"),   QStringLiteral("ISO-8859-10"),  QStringLiteral("ISO-8859-13"),
        QStringLiteral("ISO-8859-15"),  QStringLiteral("ISO-8859-16"),  QStringLiteral("KOI8-R"),
        QStringLiteral("KOI8-U"),       QStringLiteral("IBM852"),       QStringLiteral("IBM855"),
        QStringLiteral("IBM866"),       QStringLiteral("MAC-CYRILLIC"), QStringLiteral("MAC-CENTRALEUROPE"),
    };
    return kPages.contains(name, Qt::CaseInsensitive);
}

}  // namespace

QString europeanCodePage(const QByteArray& bytes) {
    const std::unique_ptr<struct uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.constData(), size_t(bytes.size())) != 0) return {};
    uchardet_data_end(detector.get());
    // An empty answer is the detector's way of saying it is not sure.
    const QString name = QString::fromLatin1(uchardet_get_charset(detector.get()));
    return isEuropean(name) ? name : QString();
}

}  // namespace kvm

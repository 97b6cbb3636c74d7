#include "core/text_decoding.h"

#include <QFile>
#include <QStringDecoder>

namespace kvm {

QString decodeText(const QByteArray& bytes) {
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(data);
        if (!utf8.hasError()) return text;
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

}  // namespace kvm

/*
 * Serializes a QJsonObject to compact JSON text by hand so that, in every object, the "ty" member
 * comes first and the other members follow in the object's own key order. write dispatches on the
 * value's type and writeObject emits the members. Strings and scalars are formatted by wrapping
 * each in a one-element QJsonArray and cutting off the brackets, so escaping and number formatting
 * stay those of QJsonDocument.
 */
#include "templates/lottie_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kvm {

namespace {

void write(const QJsonValue& v, QByteArray& out);

void writeString(const QString& s, QByteArray& out) {
    // QJsonDocument escapes strings correctly; reuse it for one value.
    const QByteArray quoted = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // The compact form of [x] is '[' + x + ']', so dropping the first and last byte leaves x
    // alone.
    out += quoted.mid(1, quoted.size() - 2);
}

void writeObject(const QJsonObject& o, QByteArray& out) {
    out += '{';
    bool first = true;
    auto member = [&](const QString& key) {
        if (!first) out += ',';
        first = false;
        writeString(key, out);
        out += ':';
        write(o.value(key), out);
    };
    // "ty" is written first and then skipped in the loop, so it appears exactly once.
    if (o.contains(QLatin1String("ty"))) member(QStringLiteral("ty"));
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != QLatin1String("ty")) member(it.key());
    out += '}';
}

void write(const QJsonValue& v, QByteArray& out) {
    switch (v.type()) {
        case QJsonValue::Object: writeObject(v.toObject(), out); break;
        case QJsonValue::Array: {
            out += '[';
            const QJsonArray a = v.toArray();
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (i) out += ',';
                write(a.at(i), out);
            }
            out += ']';
            break;
        }
        case QJsonValue::String: writeString(v.toString(), out); break;
        default: {
            const QByteArray one = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
            out += one.mid(1, one.size() - 2);
        }
    }
}

}  // namespace

QByteArray writeLottieJson(const QJsonObject& root) {
    QByteArray out;
    out.reserve(64 * 1024);
    writeObject(root, out);
    return out;
}

}  // namespace kvm

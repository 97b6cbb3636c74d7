// kalvimo-pack: wraps a file into a layered package or expands one.
//   kalvimo-pack pack DEPTH IN OUT
//   kalvimo-pack unpack DEPTH IN OUT
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "templates/layered_package.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "用法：kalvimo-pack pack DEPTH IN OUT\n"
                 "      kalvimo-pack unpack DEPTH IN OUT\n");
    return 2;
}

// Whether `data` starts like a layer at all: a length a package may hold,
// then a zlib stream header. Damage inside a layer keeps this shape; the
// plain content under the last layer almost never has it.
bool looksLikeLayer(const QByteArray& data) {
    if (data.size() < 6) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const quint32 length = quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
    const unsigned cmf = b[4], flg = b[5];
    return length <= kvm::package::kMaxLayerSize && (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 &&
           (cmf * 256 + flg) % 31 == 0;
}

// After a failed unpack: when the input is a sound package with fewer
// layers than asked for, says so instead of the failing layer's detail.
QString depthMismatch(const QString& in, int depth) {
    QFile f(in);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QByteArray data = f.readAll();
    for (int layers = 0; layers < depth; ++layers) {
        if (!looksLikeLayer(data)) {
            if (layers == 0) return QStringLiteral("%1 不是分层包（开头不是一层）").arg(in);
            return QStringLiteral("%1 不是 %2 层的包：它只有 %3 层，请用 DEPTH %3 解包")
                .arg(in)
                .arg(depth)
                .arg(layers);
        }
        QByteArray next;
        QString ignored;
        if (!kvm::package::unwrapLayer(data, &next, &ignored)) return QString();  // damaged, not too shallow
        data = std::move(next);
    }
    return QString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return usage();
    const QString mode = args[1];
    bool ok = false;
    const int depth = args[2].toInt(&ok);
    if (!ok || depth < 1 || depth > 64) {
        std::fprintf(stderr, "kalvimo-pack: DEPTH 必须是 1 到 64 之间的数\n");
        return 2;
    }
    const QString in = args[3];
    const QString out = args[4];
    QString error;
    bool done = false;
    if (mode == QLatin1String("pack")) {
        done = kvm::package::packFile(in, out, depth, &error);
    } else if (mode == QLatin1String("unpack")) {
        done = kvm::package::unpackFile(in, out, depth, &error);
    } else {
        return usage();
    }
    if (!done) {
        if (mode == QLatin1String("unpack") && QFileInfo(in).isFile()) {
            const QString mismatch = depthMismatch(in, depth);
            if (!mismatch.isEmpty()) error = mismatch;
        }
        std::fprintf(stderr, "kalvimo-pack: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// kalvimo-pack: wraps a file into a layered package or expands one.
//   kalvimo-pack pack DEPTH IN OUT
//   kalvimo-pack unpack DEPTH IN OUT
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "templates/layered_package.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: kalvimo-pack pack DEPTH IN OUT\n"
                 "       kalvimo-pack unpack DEPTH IN OUT\n");
    return 2;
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
        std::fprintf(stderr, "kalvimo-pack: DEPTH must be a number from 1 to 64\n");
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
        std::fprintf(stderr, "kalvimo-pack: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// Layered packages: one to three layers of whatever the input holds. The
// first byte picks the depth; a good result must survive wrapping again.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "templates/layered_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int depth = 1 + data[0] % 3;
    const QByteArray layered(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray plain;
    QString error;
    if (kvm::package::unwrap(layered, depth, &plain, &error)) {
        QByteArray again;
        if (!kvm::package::unwrap(kvm::package::wrap(plain, depth), depth, &again, &error) || again != plain) abort();
    } else if (error.isEmpty()) {
        abort();  // a refusal always says why
    }
    return 0;
}

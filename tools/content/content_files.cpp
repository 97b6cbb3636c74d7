/*
 * Helpers for the content tool: file writes through QSaveFile, packaging through package::wrap,
 * PNG and JPEG encoding to memory, and a work-sharing loop across threads. writePackage wraps the
 * bytes before handing them to writeFile, so packaged and plain files share the same folder
 * creation and error reporting.
 */
#include "content_files.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <atomic>
#include <thread>
#include <vector>

#include "templates/layered_package.h"

namespace kvm::content {

// error is written on failure without a null check, so callers must pass one. QSaveFile replaces
// the target only on commit, so a failed write leaves any old file as it was.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool writePackage(const QString& path, const QByteArray& plain, int depth, QString* error) {
    return writeFile(path, package::wrap(plain, depth), error);
}

namespace {
QByteArray encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A failed encode returns an empty array, which callers treat as failure.
    if (!writer.write(image)) return {};
    return bytes;
}
}  // namespace

// Quality 0 asks zlib for its best compression: the pictures are shipped,
// and after the effect frames were made small, writing them is quick.
QByteArray pngBytes(const QImage& image) { return encode(image, "png", 0); }

QByteArray jpegBytes(const QImage& image, int quality) {
    // JPEG stores no alpha channel, so the image is flattened to RGB32 first.
    return encode(image.convertToFormat(QImage::Format_RGB32), "jpeg", quality);
}

void parallelFor(int count, const std::function<void(int)>& job) {
    // The calling thread works too, so count 5 on 4 cores starts three extra threads. Each thread
    // takes the next index from the shared atomic counter, so every index runs once, and a count
    // of zero or less runs nothing.
    const int threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++) job(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
}

}  // namespace kvm::content

#include "production/partial_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvm {

namespace {

constexpr int kMaxNameBytes = 255;

// Read by the signal handler: the first byte is cleared before the rest
// changes and set last, so the handler sees no path or a whole one.
char g_partial[4096];

void onTermination(int signal) {
    if (g_partial[0] != '\0') ::unlink(g_partial);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

PartialFile createPartialFile(const QString& outputPath) {
    const QFileInfo output(outputPath);
    const QByteArray folder = QFile::encodeName(output.absolutePath());
    const QByteArray suffix = output.suffix().isEmpty() ? QByteArray() : "." + QFile::encodeName(output.suffix());
    QByteArray stem = QFile::encodeName(output.fileName()) + ".part-";
    // A name near the limit keeps only the working word and the extension.
    if (stem.size() + 6 + suffix.size() > kMaxNameBytes) stem = "album.part-";
    if (stem.size() + 6 + suffix.size() > kMaxNameBytes) {
        errno = ENAMETOOLONG;
        return {};
    }
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray unique(6, 'x');
        for (char& c : unique) c = letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
        const QString path = QFile::decodeName(folder + '/' + stem + unique + suffix);
        // Named for the signal handlers before it exists: a termination
        // between making the file and naming it would leave it behind.
        setPartialFileToRemove(path);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & ~mask);
        if (fd < 0) {
            const int why = errno;
            setPartialFileToRemove(QString());
            if (why == EEXIST) continue;
            errno = why;
            return {};
        }
        struct stat made {};
        const bool known = ::fstat(fd, &made) == 0;
        ::close(fd);
        if (!known) {
            ::unlink(QFile::encodeName(path).constData());
            setPartialFileToRemove(QString());
            return {};
        }
        return {path, made.st_dev, made.st_ino};
    }
    errno = EEXIST;
    return {};
}

bool isSameFile(const QString& outputPath, const PartialFile& partial) {
    struct stat now {};
    return ::stat(QFile::encodeName(outputPath).constData(), &now) == 0 && now.st_dev == partial.device &&
           now.st_ino == partial.inode;
}

void removePartialFileOnTermination() {
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void setPartialFileToRemove(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    g_partial[0] = '\0';
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (bytes.isEmpty() || bytes.size() >= int(sizeof g_partial)) return;
    std::memcpy(g_partial + 1, bytes.constData() + 1, size_t(bytes.size()));
    std::atomic_thread_fence(std::memory_order_seq_cst);
    g_partial[0] = bytes[0];
}

}  // namespace kvm

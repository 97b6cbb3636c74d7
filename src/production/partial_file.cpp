#include "production/partial_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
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
    QByteArray name = QFile::encodeName(output.fileName()) + ".part-XXXXXX" + suffix;
    // A name near the limit keeps only the working word and the extension.
    if (name.size() > kMaxNameBytes) name = "album.part-XXXXXX" + suffix;
    if (name.size() > kMaxNameBytes) {
        errno = ENAMETOOLONG;
        return {};
    }
    QByteArray path = folder + '/' + name;
    const int fd = ::mkstemps(path.data(), int(suffix.size()));
    if (fd < 0) return {};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat made {};
    if (::fchmod(fd, 0666 & ~mask) != 0 || ::fstat(fd, &made) != 0) {
        const int why = errno;
        ::close(fd);
        ::unlink(path.constData());
        errno = why;
        return {};
    }
    ::close(fd);
    return {QFile::decodeName(path), made.st_dev, made.st_ino};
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
    if (bytes.isEmpty() || bytes.size() >= int(sizeof g_partial)) return;
    std::memcpy(g_partial + 1, bytes.constData() + 1, size_t(bytes.size()));
    g_partial[0] = bytes[0];
}

}  // namespace kvm

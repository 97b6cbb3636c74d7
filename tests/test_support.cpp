/*
 * Implements the helpers declared in test_support.h. It provides paths fixed at build time through
 * KVM_PROGRAM_DIR and KVM_INSTALL_DESKTOP_SCRIPT, and a sanitizer check decided by the compiler.
 * It also holds a temporary program folder that removes itself, a wait that polls while running
 * the Qt event loop, and a test for English words in messages.
 */
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ftw.h>
#include <unistd.h>

namespace kvm::test {

QString builtProgramDir() { return QStringLiteral(KVM_PROGRAM_DIR); }
QString builtProgramFile(const QString& relative) { return QDir(builtProgramDir()).filePath(relative); }
QString installDesktopScriptPath() { return QStringLiteral(KVM_INSTALL_DESKTOP_SCRIPT); }

// This is settled at compile time. __SANITIZE_ADDRESS__ covers compilers that define it,
// __has_feature covers those that answer through it, and any other compiler reports false.
bool builtWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

ProgramFolder::ProgramFolder() { dir_.setAutoRemove(true); }

namespace {

int removeIfNotUtf8(const char* path, const struct stat*, int type, struct FTW* at) {
    const QByteArray name(path + at->base);
    // The last path component (path + base) is removed when it does not survive a UTF-8 round
    // trip. With FTW_DEPTH, a directory arrives as FTW_DP after its contents, so rmdir finds it
    // empty.
    if (QString::fromUtf8(name).toUtf8() != name) type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    // Returning 0 keeps nftw walking the rest of the tree.
    return 0;
}

}  // namespace

// Qt's removal does not see names that are not UTF-8; they go first.
ProgramFolder::~ProgramFolder() {
    ::nftw(QFile::encodeName(dir_.path()).constData(), removeIfNotUtf8, 16, FTW_DEPTH | FTW_PHYS);
}

QString ProgramFolder::path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

void ProgramFolder::write(const QString& relative, const QByteArray& content) const {
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

bool ProgramFolder::exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

}  // namespace kvm::test

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace kvm::test {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested first, so one that already holds returns at once. Each later round
    // processes events for up to 20 ms, then sleeps 2 ms.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace kvm::test

#include <QRegularExpression>

namespace kvm::test {

bool hasEnglishProse(const QString& message) {
    // Two runs of at least two Latin letters joined by spaces or colons: "No such" matches, while
    // "a.jpg" or "OK" on its own does not.
    static const QRegularExpression twoWords(QStringLiteral("[A-Za-z]{2,}[ :]+[A-Za-z]{2,}"));
    return twoWords.match(message).hasMatch();
}

}  // namespace kvm::test

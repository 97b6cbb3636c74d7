#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvm::test {

QString builtProgramDir() { return QStringLiteral(KVM_PROGRAM_DIR); }
QString builtProgramFile(const QString& relative) { return QDir(builtProgramDir()).filePath(relative); }
QString installDesktopScriptPath() { return QStringLiteral(KVM_INSTALL_DESKTOP_SCRIPT); }

ProgramFolder::ProgramFolder() { dir_.setAutoRemove(true); }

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
    static const QRegularExpression twoWords(QStringLiteral("[A-Za-z]{2,}[ :]+[A-Za-z]{2,}"));
    return twoWords.match(message).hasMatch();
}

}  // namespace kvm::test

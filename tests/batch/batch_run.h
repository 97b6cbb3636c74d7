#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <unistd.h>
#include <vector>

#include "core/native_path.h"
#include "test_support.h"

namespace kvm::test {

// What a run of the built batch tool printed and how it ended; code -1
// when it did not finish in time.
struct BatchRun {
    int code = -1;
    QString out, err;
};

// Runs kalvimo-batch as scripts do, in a process of its own. `runtimeDir`,
// when given, is its XDG runtime folder, so its single-instance lock stays
// inside the test's folder.
inline BatchRun runBatch(const QStringList& args, const QString& runtimeDir = QString(), int timeoutMs = 300000,
                         QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    if (!runtimeDir.isEmpty()) env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    p.setProcessEnvironment(env);
    const QString program = kvm::test::builtProgramFile(QStringLiteral("kalvimo-batch"));
    // QProcess hands arguments over as UTF-8; a file name that is not UTF-8
    // (held as kvm::pathFromNative holds it) must reach the tool as its
    // bytes, so the child is started with them itself.
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& a : args) bytes.push_back(kvm::nativePath(a));
    for (const QString& e : env.toStringList()) bytes.push_back(e.toUtf8());
    std::vector<char*> argv, envp;
    for (size_t i = 0; i < bytes.size(); ++i)
        (i <= size_t(args.size()) ? argv : envp).push_back(bytes[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const bool raw = std::any_of(args.begin(), args.end(), [](const QString& a) { return kvm::hasRawBytes(a); });
    if (raw) p.setChildProcessModifier([&] { ::execve(argv[0], argv.data(), envp.data()); });
    p.start(program, args);
    BatchRun r;
    if (!p.waitForFinished(timeoutMs)) return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace kvm::test

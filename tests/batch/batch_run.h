#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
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
    p.start(kvm::test::builtProgramFile(QStringLiteral("kalvimo-batch")), args);
    BatchRun r;
    if (!p.waitForFinished(timeoutMs)) return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace kvm::test

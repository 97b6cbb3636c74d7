/*
 * Runs an outside program through QProcess with standard output and standard error merged, waiting
 * in 50 ms steps so the caller's pump and cancel check run between waits. A failed start returns
 * at once with the error text in output. A cancel or the time-out kills the program, and exitCode
 * is kept only after a normal exit with neither, so ok() is false in every other case.
 */
#include "production/tool_process.h"

#include <QElapsedTimer>
#include <QProcess>

namespace kvm {

ToolRun runTool(const ToolCall& call) {
    ToolRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(call.environment);
    if (!call.workingFolder.isEmpty()) process.setWorkingDirectory(call.workingFolder);
    process.start(call.program, call.arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(10000)) {
        run.output = process.errorString();
        return run;
    }
    run.started = true;
    QElapsedTimer clock;
    clock.start();
    // Short waits, so that the window stays alive and a stop is heard.
    while (!process.waitForFinished(50)) {
        // waitForFinished also returns false once the process is no longer running, so without
        // this check a program that ended between waits would keep the loop going until the
        // time-out.
        if (process.state() == QProcess::NotRunning) break;
        run.output += QString::fromLocal8Bit(process.readAll());
        if (call.pump) call.pump();
        const bool cancel = call.cancelled && call.cancelled();
        // The clock starts only after a successful start. When a cancel and the time-out come
        // together, only cancelled is set.
        if (cancel || clock.elapsed() > call.timeoutMs) {
            run.cancelled = cancel;
            run.timedOut = !cancel;
            process.kill();
            process.waitForFinished(5000);
            break;
        }
    }
    // Picks up whatever was written during the last wait or before the kill.
    run.output += QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit && !run.timedOut && !run.cancelled) run.exitCode = process.exitCode();
    return run;
}

}  // namespace kvm

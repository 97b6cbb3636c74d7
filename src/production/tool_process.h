#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace kvm {

// One run of an outside program: started directly with its argument list
// (never through a shell, so no name or path can become a command), waited
// for with a time-out while the caller's events are served.
struct ToolRun {
    bool started = false;
    bool timedOut = false;
    bool cancelled = false;
    int exitCode = -1;
    QString output;  // standard output and standard error, interleaved
    bool ok() const { return started && !timedOut && !cancelled && exitCode == 0; }
};

struct ToolCall {
    QString program;  // a full path
    QStringList arguments;
    QString workingFolder;  // empty: the current folder
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    int timeoutMs = 60000;
    std::function<void()> pump;        // called while waiting
    std::function<bool()> cancelled;   // true: the program is ended
};

ToolRun runTool(const ToolCall& call);

}  // namespace kvm

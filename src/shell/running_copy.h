#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace kvm {

// A second start of the program hands over to the copy already running:
// that copy listens on a local socket beside its lock file, and the second
// start asks it to bring its window to the front before it ends.

// The socket beside a lock file.
QString runningCopySocket(const QString& lockPath);

// The running copy's side.
class RunningCopyRelay : public QObject {
    Q_OBJECT
public:
    explicit RunningCopyRelay(QString socketPath, QObject* parent = nullptr);
    ~RunningCopyRelay() override;

    // Starts listening; false when the socket cannot be made (the program
    // then runs on, only a second start cannot reach it).
    bool listen();
    // A second start asked for the window.
    std::function<void()> onShowRequest;

private:
    QString path_;
    QLocalServer* server_;
};

// The second start's side: true when a running copy answered within
// `timeoutMs` (it is bringing its window to the front).
bool askRunningCopyToShow(const QString& socketPath, int timeoutMs = 2000);

}  // namespace kvm

#include "shell/running_copy.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace kvm {

namespace {

const QByteArray kShow = "show\n";
const QByteArray kShown = "shown\n";

}  // namespace

QString runningCopySocket(const QString& lockPath) { return lockPath + QStringLiteral(".socket"); }

RunningCopyRelay::RunningCopyRelay(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)), server_(new QLocalServer(this)) {
    // Only the user who runs the program may ask it for its window.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) return;
                // Anything but the one request is ignored.
                if (socket->readLine(64) != kShow) {
                    socket->disconnectFromServer();
                    return;
                }
                if (onShowRequest) onShowRequest();
                socket->write(kShown);
                socket->flush();
            });
        }
    });
}

RunningCopyRelay::~RunningCopyRelay() { server_->close(); }

bool RunningCopyRelay::listen() {
    // The caller holds the program's lock, so a socket left in the place is
    // a crashed copy's and may go.
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}

bool askRunningCopyToShow(const QString& socketPath, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    return socket.readLine(64) == kShown;
}

}  // namespace kvm

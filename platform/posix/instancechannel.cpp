#include "platform/posix/instancechannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");

// The user of the process at the other end of a connected local socket, as the kernel saw it
// connect or listen; nothing when it cannot be told.
std::optional<uid_t> peerUser(qintptr descriptor)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || size != sizeof peer)
        return std::nullopt;
    return peer.uid;
}

bool isOwnUser(qintptr descriptor)
{
    return peerUser(descriptor) == ::geteuid();
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(const QString &socketPath)
{
    if (!socketPath.startsWith(u'/')) {
        m_error = QStringLiteral("there is no place for its socket");
        return false;
    }
    if (QFile::encodeName(socketPath).size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        m_error = QStringLiteral("%1 is too long for a socket's path").arg(socketPath);
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptRequests);
    if (m_server->listen(socketPath))
        return true;
    // Only the lock's holder gets here, so a socket still at the path was left by a copy that died.
    QLocalServer::removeServer(socketPath);
    if (m_server->listen(socketPath))
        return true;
    m_error = QStringLiteral("%1: %2").arg(socketPath, m_server->errorString());
    return false;
}

void InstanceChannel::acceptRequests()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Another user's process has no say in this copy: its connection is closed unread.
        if (!isOwnUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto readRequest = [this, socket] {
            // A request is one short line; anything else on the channel is not ours to act on.
            if (socket->bytesAvailable() < showRequest.size() && socket->state() == QLocalSocket::ConnectedState)
                return;
            const QByteArray request = socket->read(showRequest.size());
            socket->disconnectFromServer();
            if (request == showRequest)
                emit showRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        if (socket->bytesAvailable() > 0)
            readRequest();
    }
}

InstanceChannel::HandOver InstanceChannel::askToShow(const QString &socketPath, int timeoutMs)
{
    if (!socketPath.startsWith(u'/'))
        return HandOver::NoAnswer;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath, QIODevice::WriteOnly);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return HandOver::NoAnswer;
        // The running copy holds the lock but may not listen yet: it is still starting.
        QThread::msleep(50);
    }
    // Whoever listens must be this user's own copy before it learns anything of this start.
    if (!isOwnUser(socket.socketDescriptor())) {
        socket.abort();
        return HandOver::OtherUsersSocket;
    }
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(int(deadline.remainingTime()));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent ? HandOver::HandedOver : HandOver::NoAnswer;
}

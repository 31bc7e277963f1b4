#include "platform/instancechannel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");

} // namespace

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::nameFor(unsigned long long user, unsigned long long device, unsigned long long inode)
{
    return QStringLiteral("pinlets-%1-%2-%3").arg(user).arg(device).arg(inode);
}

QString InstanceChannel::nameForWorkingFolder()
{
    struct stat folder {};
    if (::stat(".", &folder) != 0)
        return {};
    return nameFor(::getuid(), folder.st_dev, folder.st_ino);
}

bool InstanceChannel::listen(const QString &name)
{
    if (name.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptRequests);
    if (m_server->listen(name))
        return true;
    // Only the lock's holder gets here, so a name still in use belongs to a copy that died.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void InstanceChannel::acceptRequests()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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

bool InstanceChannel::askToShow(const QString &name, int timeoutMs)
{
    if (name.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name, QIODevice::WriteOnly);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        // The running copy holds the lock but may not listen yet: it is still starting.
        QThread::msleep(50);
    }
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(int(deadline.remainingTime()));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

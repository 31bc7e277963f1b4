#include "platform/posix/instancechannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QVariant>
#include <QThread>

#include <optional>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");

// The user of the process at the other end of a connected local socket, as the kernel saw it
// connect or listen; nothing when it cannot be told.
std::optional<uid_t> peerUser(int descriptor)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || size != sizeof peer)
        return std::nullopt;
    return peer.uid;
}

bool isOwnUser(int descriptor)
{
    return peerUser(descriptor) == ::geteuid();
}

sockaddr_un addressOf(const QByteArray &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return address;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Binds a listening socket to the path that only this user may connect to, from the first
// moment: it is bound in a folder of its own, made private, and then moved into place.
int listenPrivately(const QByteArray &path, int &error)
{
    QByteArray folder = path + ".XXXXXX";
    if (!::mkdtemp(folder.data())) {
        error = errno;
        return -1;
    }
    const QByteArray inFolder = folder + "/s";
    int descriptor = -1;
    if (qsizetype(inFolder.size()) >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        error = ENAMETOOLONG;
    } else if ((descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) < 0) {
        error = errno;
    } else {
        const sockaddr_un address = addressOf(inFolder);
        if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::chmod(inFolder.constData(), 0600) != 0 || ::listen(descriptor, 16) != 0
            || ::rename(inFolder.constData(), path.constData()) != 0) {
            error = errno;
            ::close(descriptor);
            descriptor = -1;
        }
    }
    ::unlink(inFolder.constData());
    ::rmdir(folder.constData());
    return descriptor;
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{
}

InstanceChannel::~InstanceChannel()
{
    if (m_listening < 0)
        return;
    delete m_accepting;
    ::close(m_listening);
    // The socket goes with the copy that listened on it, so a later start finds nobody there.
    ::unlink(m_socketFile.constData());
}

bool InstanceChannel::listen(const QString &socketPath)
{
    if (!socketPath.startsWith(u'/')) {
        m_error = QStringLiteral("there is no place for its socket");
        return false;
    }
    const QByteArray path = QFile::encodeName(socketPath);
    if (path.size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        m_error = QStringLiteral("%1 is too long for a socket's path").arg(socketPath);
        return false;
    }
    // Only the lock's holder listens, so a socket still at the path was left by a copy that
    // died: the new one takes its place whole, in one step.
    int error = 0;
    m_listening = listenPrivately(path, error);
    if (m_listening < 0) {
        m_error = QStringLiteral("%1: %2").arg(socketPath, systemError(error));
        return false;
    }
    m_socketFile = path;
    m_accepting = new QSocketNotifier(m_listening, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &InstanceChannel::acceptRequests);
    return true;
}

void InstanceChannel::acceptRequests()
{
    for (;;) {
        const int connection = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            return;
        // Another user's process has no say in this copy: its connection is closed unread.
        if (!isOwnUser(connection)) {
            ::close(connection);
            continue;
        }
        auto *notifier = new QSocketNotifier(connection, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, connection, notifier] {
            readRequest(connection, notifier);
        });
        readRequest(connection, notifier);
    }
}

void InstanceChannel::readRequest(int descriptor, QSocketNotifier *notifier)
{
    // A request is one short line; anything else on the channel is not ours to act on. What
    // has come so far waits on the notifier until the line is whole or the other end is gone.
    QByteArray received = notifier->property("received").toByteArray();
    bool ended = false;
    while (received.size() < showRequest.size()) {
        char buffer[16];
        const ssize_t got = ::read(descriptor, buffer, std::size_t(showRequest.size() - received.size()));
        if (got > 0) {
            received.append(buffer, qsizetype(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    if (received.size() < showRequest.size() && !ended) {
        notifier->setProperty("received", received);
        return;
    }
    notifier->setEnabled(false);
    notifier->deleteLater();
    ::close(descriptor);
    if (received == showRequest)
        emit showRequested();
}

InstanceChannel::HandOver InstanceChannel::askToShow(const QString &socketPath, int timeoutMs)
{
    if (!socketPath.startsWith(u'/'))
        return HandOver::NoAnswer;
    const QByteArray path = QFile::encodeName(socketPath);
    if (path.size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        return HandOver::NoAnswer;
    const QDeadlineTimer deadline(timeoutMs);
    const sockaddr_un address = addressOf(path);
    int descriptor = -1;
    for (;;) {
        descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (descriptor < 0)
            return HandOver::NoAnswer;
        if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            break;
        ::close(descriptor);
        if (deadline.hasExpired())
            return HandOver::NoAnswer;
        // The running copy holds the lock but may not listen yet: it is still starting.
        QThread::msleep(50);
    }
    // Whoever listens must be this user's own copy before it learns anything of this start.
    if (!isOwnUser(descriptor)) {
        ::close(descriptor);
        return HandOver::OtherUsersSocket;
    }
    // One short line goes into the socket's buffer at once, whether or not it is read yet.
    qsizetype sent = 0;
    while (sent < showRequest.size()) {
        const ssize_t wrote = ::send(descriptor, showRequest.constData() + sent,
                                     std::size_t(showRequest.size() - sent), MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        sent += wrote;
    }
    ::close(descriptor);
    return sent == showRequest.size() ? HandOver::HandedOver : HandOver::NoAnswer;
}

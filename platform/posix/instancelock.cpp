/*
 * Holds an exclusive flock on a file that is named after the working folder and lies in the user's
 * runtime folder. claim() takes the name from OwnState::workingFolder() and the place from
 * OwnState::runtimeFolder(), then opens, checks and locks the file through the folder's
 * descriptor. The open descriptor is the lock: it is held while m_fd stays open, and release()
 * gives it up.
 */
#include "platform/posix/instancelock.h"

#include "platform/posix/ownstate.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstanceLock::InstanceLock() = default;

// The file stays: removing it while another start has it open would let two copies each hold
// a lock of their own.
InstanceLock::~InstanceLock()
{
    release();
}

InstanceLock::Claim InstanceLock::claim()
{
    const OwnState::FolderIdentity notes = OwnState::workingFolder();
    if (!notes.known) {
        m_problem = QStringLiteral("the notes folder cannot be examined: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::Unavailable;
    }
    m_folder = OwnState::runtimeFolder();
    if (!m_folder.isValid()) {
        m_problem = m_folder.problem();
        return Claim::Unavailable;
    }
    const QByteArray name = notes.key() + ".lock";
    // Set before the lock is tried, so a start that gets HeldByOther knows where to reach the
    // running copy.
    m_channelPath = QFile::decodeName(m_folder.nativePath() + '/' + notes.key() + ".socket");
    // A link in the lock's place is refused, never followed: its target is nobody's lock.
    m_fd = ::openat(m_folder.descriptor(), name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        // Kept first, because the close in release() may change errno.
        const int error = errno;
        release();
        const QString lockPath = m_folder.path() + u'/' + QFile::decodeName(name);
        m_problem = error == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(lockPath)
                                   : QStringLiteral("%1: %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(error)));
        return Claim::Unavailable;
    }
    // O_NOFOLLOW stops only links; a device, a pipe or another user's file is turned away here.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        release();
        m_problem = QStringLiteral("%1/%2 is not a lock of this user's").arg(m_folder.path(), QFile::decodeName(name));
        return Claim::Unavailable;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return Claim::Taken;
    const int error = errno;
    release();
    // Only this error means a living holder. After any other, locking itself failed, so the answer
    // is Unavailable.
    if (error == EWOULDBLOCK)
        return Claim::HeldByOther;
    m_problem = QStringLiteral("%1/%2: %3")
                    .arg(m_folder.path(), QFile::decodeName(name), QString::fromLocal8Bit(std::strerror(error)));
    return Claim::Unavailable;
}

void InstanceLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second call, such as the destructor's after a failed claim, do nothing.
    m_fd = -1;
}

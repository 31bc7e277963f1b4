/*
 * Opens the program's folders and keeps them as descriptors, so that later steps act on the folder
 * that was checked and not on whatever its path names by then. open() walks an absolute path to
 * the parent and hands the last name to openIn(), where the checks on owner and permissions are;
 * the functions for a single child go there too. A failure comes back as a folder made by
 * refused(), with the reason in m_problem.
 */
#include "platform/posix/privatefolder.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const QByteArray &path)
{
    return QFile::decodeName(path);
}

QString systemReason(const QByteArray &path, int error)
{
    return QStringLiteral("%1: %2").arg(shown(path), QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray joined(const QByteArray &parent, const QByteArray &name)
{
    // Keeps the root from doubling its slash: "/" and "home" give "/home".
    return parent.endsWith('/') ? parent + name : parent + '/' + name;
}

// A folder made here must survive a power cut before anything is put into it.
bool makeDurably(int parent, const char *name)
{
    // An existing entry counts as success, also when another start made it a moment ago. What it
    // is shows only when the caller opens it.
    if (::mkdirat(parent, name, 0700) != 0)
        return errno == EEXIST;
    // A file system that cannot sync folders has nothing more to make durable.
    return ::fsync(parent) == 0 || errno == EINVAL;
}

} // namespace

// The source is left with -1, so only one of the two closes the descriptor.
PrivateFolder::PrivateFolder(PrivateFolder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_problem(std::move(other.m_problem))
{
}

PrivateFolder &PrivateFolder::operator=(PrivateFolder &&other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_problem = std::move(other.m_problem);
    }
    return *this;
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString PrivateFolder::path() const
{
    return shown(m_path);
}

PrivateFolder PrivateFolder::refused(QByteArray path, QString problem)
{
    PrivateFolder folder;
    folder.m_path = std::move(path);
    folder.m_problem = std::move(problem);
    return folder;
}

PrivateFolder PrivateFolder::unavailable(QString problem)
{
    return refused({}, std::move(problem));
}

PrivateFolder PrivateFolder::open(const QByteArray &absolutePath)
{
    if (!absolutePath.startsWith('/'))
        return refused(absolutePath, QStringLiteral("%1 is not an absolute path").arg(shown(absolutePath)));
    const QList<QByteArray> parts = absolutePath.split('/');
    QList<QByteArray> names;
    for (const QByteArray &part : parts) {
        // "/a//b/./c/" gives a, b and c.
        if (!part.isEmpty() && part != ".")
            names.append(part);
    }
    // ".." is refused, not resolved: after a link, dropping it from the text could name a
    // different folder. "/" alone leaves no name to open.
    if (names.isEmpty() || names.contains(".."))
        return refused(absolutePath, QStringLiteral("%1 cannot hold the program's own files").arg(shown(absolutePath)));

    // The parents on the way are the user's to arrange (a link from ~/.local/state to another
    // disk is fine); only the folder itself must be the program's own.
    int parent = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QByteArray parentPath("/");
    // Stops before the last name: for /home/u/.local/state/pinlets it opens home, u, .local and
    // state, each from the descriptor before it, and leaves pinlets to openIn().
    for (qsizetype i = 0; parent >= 0 && i + 1 < names.size(); ++i) {
        const QByteArray &name = names[i];
        int next = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Only a missing folder is made. If that fails, errno holds the reason for the message
        // below.
        if (next < 0 && errno == ENOENT && makeDurably(parent, name.constData()))
            next = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Read before the close, which may change errno; it has a meaning only when next is
        // negative.
        const int error = errno;
        ::close(parent);
        parentPath = joined(parentPath, name);
        if (next < 0)
            return refused(absolutePath, systemReason(parentPath, error));
        parent = next;
    }
    if (parent < 0)
        return refused(absolutePath, systemReason("/", errno));
    // openIn() borrows the parent's descriptor, so it is closed here whatever the result.
    PrivateFolder folder = openIn(parent, parentPath, names.last());
    ::close(parent);
    return folder;
}

PrivateFolder PrivateFolder::child(const QByteArray &name) const
{
    // Passes the parent's reason on, so a chain of calls ends with the first failure's text.
    if (!isValid())
        return refused(joined(m_path, name), m_problem);
    // One plain name only: a slash or ".." could lead out of this folder, and O_NOFOLLOW in
    // openIn() guards just the last part of a path.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return refused(joined(m_path, name), QStringLiteral("%1 is not a folder name").arg(shown(name)));
    return openIn(m_fd, m_path, name);
}

PrivateFolder PrivateFolder::existingInWorkingFolder(const QByteArray &name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return refused(name, QStringLiteral("%1 is not a folder name").arg(shown(name)));
    const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0)
        return refused(name, systemReason(".", errno));
    PrivateFolder folder = openIn(here, ".", name, Making::UseAsItIs);
    ::close(here);
    // Relative, so that a working folder whose name is not text is never spelled out.
    folder.m_path = name;
    return folder;
}

// Unlike child(), makes nothing and changes no permissions; a missing folder comes back refused.
PrivateFolder PrivateFolder::existingChild(const QByteArray &name) const
{
    if (!isValid())
        return refused(joined(m_path, name), m_problem);
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return refused(joined(m_path, name), QStringLiteral("%1 is not a folder name").arg(shown(name)));
    return openIn(m_fd, m_path, name, Making::UseAsItIs);
}

// A link does not count, even one to a regular file of this user's. The answer holds for the
// moment of the call only.
bool PrivateFolder::holdsOwnFile(const QByteArray &name) const
{
    struct stat info {};
    return isValid() && !name.contains('/')
           && ::fstatat(m_fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
           && info.st_uid == ::geteuid();
}

bool PrivateFolder::removeEmptyChild(const PrivateFolder &child) const
{
    return isValid() && removeEmptyAt(m_fd, child);
}

bool PrivateFolder::removeEmptyFromWorkingFolder(const PrivateFolder &child)
{
    const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0)
        return false;
    const bool removed = removeEmptyAt(here, child);
    ::close(here);
    return removed;
}

bool PrivateFolder::removeEmptyAt(int parent, const PrivateFolder &child)
{
    if (!child.isValid())
        return false;
    // "/a/b" gives "b". A path without a slash, as existingInWorkingFolder() leaves it, gives -1 +
    // 1 = 0 and so the whole name.
    const QByteArray name = child.m_path.mid(child.m_path.lastIndexOf('/') + 1);
    struct stat had {};
    struct stat now {};
    if (::fstat(child.m_fd, &had) != 0 || ::fstatat(parent, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Something else put in its place since it was opened stays.
    if (had.st_dev != now.st_dev || had.st_ino != now.st_ino)
        return false;
    // Fails on a folder that still holds something, so no contents are ever lost here.
    if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0)
        return false;
    // The removal is made durable as well; false can thus also mean that the folder is gone but
    // the sync failed.
    return ::fsync(parent) == 0 || errno == EINVAL;
}

// The parent is checked first, because whoever may rename entries in it could swap the folder
// after any check on the folder itself. Then the folder is made if asked, opened, and examined
// through its descriptor.
PrivateFolder PrivateFolder::openIn(int parent, const QByteArray &parentPath, const QByteArray &name, Making making)
{
    const QByteArray path = joined(parentPath, name);
    const uid_t me = ::geteuid();
    struct stat info {};
    if (::fstat(parent, &info) != 0)
        return refused(path, systemReason(parentPath, errno));
    // In a folder that others may write to, only the sticky bit keeps them from putting their
    // own folder in this one's place.
    const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
    // Root is accepted as the parent's owner, since places such as /tmp belong to it.
    if (info.st_uid != me && info.st_uid != 0)
        return refused(path, QStringLiteral("%1 belongs to another user").arg(shown(parentPath)));
    // Mode 0775 is refused here, while 1777, usual for /tmp, passes through its sticky bit.
    if (othersMayWrite)
        return refused(path, QStringLiteral("%1 can be changed by other users").arg(shown(parentPath)));

    if (making == Making::MakeAndClose && !makeDurably(parent, name.constData()))
        return refused(path, systemReason(path, errno));
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // The second look only finds a clearer message and may change errno; the folder is refused
        // either way.
        const int error = errno;
        if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(info.st_mode))
                return refused(path, QStringLiteral("%1 is a symbolic link").arg(shown(path)));
            if (!S_ISDIR(info.st_mode))
                return refused(path, QStringLiteral("%1 is not a folder").arg(shown(path)));
        }
        return refused(path, systemReason(path, error));
    }
    // Owns the descriptor from here on, so the early returns below close it.
    PrivateFolder folder(fd, path);
    if (::fstat(fd, &info) != 0)
        return refused(path, systemReason(path, errno));
    // makeDurably() accepts a folder that was already there, which may be somebody else's.
    if (info.st_uid != me)
        return refused(path, QStringLiteral("%1 belongs to another user").arg(shown(path)));
    if (making == Making::UseAsItIs) {
        // Not closed here: it is only looked into, but nobody else may change it meanwhile.
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return refused(path, QStringLiteral("%1 can be changed by other users").arg(shown(path)));
        return folder;
    }
    // The user's own folder that others could read is closed again, as it was made.
    if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        return refused(path, systemReason(path, errno));
    return folder;
}

// Lists files and folders alike, in the order the system gives them. An empty list can also mean
// that the folder is refused or could not be read.
QList<QByteArray> PrivateFolder::names() const
{
    QList<QByteArray> found;
    if (!isValid())
        return found;
    // closedir() closes the descriptor it was given, so the listing gets a copy and m_fd stays
    // open.
    const int copy = ::dup(m_fd);
    DIR *listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return found;
    }
    // The copy shares its position with the folder's own descriptor.
    ::rewinddir(listing);
    while (const dirent *entry = ::readdir(listing)) {
        // Copied, because the next readdir() may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            found.append(name);
    }
    ::closedir(listing);
    return found;
}

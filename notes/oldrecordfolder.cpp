#include "notes/oldrecordfolder.h"

#include "notes/noteslots.h"

#include <QRegularExpression>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OldRecordFolder {

namespace {

// A folder descriptor, closed when it goes out of scope.
class Folder final
{
public:
    explicit Folder(int fd) : m_fd(fd) {}
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Another user's folder, or one that others could change under us, is not ours to clean.
bool isOurs(const struct stat &info)
{
    const bool othersMayChange = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
    return info.st_uid == ::geteuid() && !othersMayChange;
}

// A folder of the old layout, opened without following a link, when it is this user's own.
int openOwnFolder(int parent, const char *name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !isOurs(info)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isOwnFile(int folder, const char *name)
{
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
           && info.st_uid == ::geteuid();
}

enum class OldFile { NotOurs, Read, Unreadable };

// The bytes of one of this user's old records. A link, a FIFO, another user's file or none at
// all is NotOurs and is never opened for reading.
OldFile readOwnFile(int folder, const char *name, QByteArray *bytes)
{
    if (!isOwnFile(folder, name))
        return OldFile::NotOurs;
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return OldFile::Unreadable;
    struct stat info {};
    OldFile result = OldFile::Unreadable;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && info.st_size <= RecordStore::sizeLimit) {
        bytes->clear();
        char chunk[65536];
        ssize_t got = 0;
        while ((got = ::read(fd, chunk, sizeof chunk)) > 0 && bytes->size() <= RecordStore::sizeLimit)
            bytes->append(chunk, got);
        if (got == 0 && bytes->size() <= RecordStore::sizeLimit)
            result = OldFile::Read;
    }
    ::close(fd);
    return result;
}

bool syncFolder(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

// Removes a file of ours and makes that durable.
void removeOwnFile(int folder, const char *name)
{
    if (isOwnFile(folder, name) && ::unlinkat(folder, name, 0) == 0)
        syncFolder(folder);
}

// Removes the folder that is open as `opened` when it is empty and its name still leads to it.
void removeFolder(int parent, const char *name, const Folder &opened)
{
    struct stat had {};
    struct stat now {};
    if (::fstat(opened.fd(), &had) != 0 || ::fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (had.st_dev != now.st_dev || had.st_ino != now.st_ino)
        return;
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0)
        syncFolder(parent);
}

QList<QByteArray> namesIn(const Folder &folder)
{
    QList<QByteArray> names;
    const int copy = ::dup(folder.fd());
    DIR *listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    while (const dirent *entry = ::readdir(listing))
        names.append(QByteArray(entry->d_name));
    ::closedir(listing);
    return names;
}

} // namespace

TakenOver takeOver(const RecordStore &store)
{
    TakenOver done;
    if (!store.isValid())
        return done;
    const Folder notes(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!notes)
        return done;
    const Folder pinlets(openOwnFolder(notes.fd(), ".pinlets"));
    if (!pinlets)
        return done;
    if (const Folder recovery(openOwnFolder(pinlets.fd(), "recovery")); recovery) {
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            const QByteArray name = RecordStore::liveName(slot);
            QByteArray bytes;
            const OldFile old = readOwnFile(recovery.fd(), name.constData(), &bytes);
            if (old == OldFile::NotOurs)
                continue;
            // The record is on the disk in its new place before it leaves the old one.
            if (old == OldFile::Unreadable || !store.add(slot, bytes)) {
                done.left.append(QStringLiteral("%1/%2").arg(QLatin1String(recordsPath), QLatin1String(name)));
                continue;
            }
            removeOwnFile(recovery.fd(), name.constData());
            done.moved.append(slot);
        }
        // What a record write cut short by a crash left behind.
        static const QRegularExpression leftover(QStringLiteral("^\\.Note([1-9]|10)\\.rec\\.pinlets-save-[A-Za-z0-9]{6}$"));
        for (const QByteArray &name : namesIn(recovery)) {
            if (leftover.match(QString::fromLatin1(name)).hasMatch())
                removeOwnFile(recovery.fd(), name.constData());
        }
        removeFolder(pinlets.fd(), "recovery", recovery);
    }
    removeOwnFile(pinlets.fd(), "instance.lock");
    removeFolder(notes.fd(), ".pinlets", pinlets);
    return done;
}

} // namespace OldRecordFolder

#include "io/descriptor.h"
#include "io/textfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

namespace {

constexpr std::string_view tempMarker = ".pinlets-save-";
constexpr int tempSuffixLength = 6;
// The most links followed from a note file to the file it stands for, as the kernel allows.
constexpr int linkLimit = 40;

// A folder and a name in it: where a file lives, reached without ever spelling out the
// folder's own path.
struct Place
{
    Descriptor folder;
    std::string name;
    // False when the folder could only be opened for lookups, so it cannot be synced.
    bool syncable = true;
};

Descriptor openFolder(int base, const std::string &path, bool *syncable)
{
    if (path.empty()) {
        *syncable = true;
        return Descriptor(AT_FDCWD);
    }
    int fd = ::openat(base, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    *syncable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::openat(base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return Descriptor(fd);
}

// Splits "a/b/name" into "a/b" and "name"; "/name" keeps "/" as its folder.
std::pair<std::string, std::string> splitPath(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

WriteResult systemFailure(int error)
{
    return {WriteFailure::System, error};
}

// Syncs an open folder, so that what was made, renamed or removed in it stays after a power
// cut. A file system that cannot sync folders (EINVAL) has nothing more to make durable.
WriteResult syncOpenFolder(int fd)
{
    if (::fsync(fd) != 0 && errno != EINVAL)
        return systemFailure(errno);
    return {};
}

// The same for a folder named by its path ("" for the working folder). A folder this user may
// pass through but not read cannot be opened to sync, as in writeAtomically(): nothing more
// can be done there.
WriteResult syncFolderAt(const std::string &folder)
{
    Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        return errno == EACCES ? WriteResult{} : systemFailure(errno);
    return syncOpenFolder(fd.get());
}

// A folder descriptor, or AT_FDCWD for the working folder, which has no descriptor to sync.
WriteResult syncFolderOf(int dir)
{
    return dir == AT_FDCWD ? syncFolderAt(std::string()) : syncOpenFolder(dir);
}

bool readAll(int fd, QByteArray &bytes, qint64 limit)
{
    char chunk[65536];
    for (;;) {
        const qint64 room = limit - bytes.size();
        if (room <= 0)
            return true;
        const ssize_t got = ::read(fd, chunk, static_cast<std::size_t>(std::min<qint64>(room, sizeof chunk)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(chunk, got);
    }
}

std::string randomSuffix()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[tempSuffixLength] = {};
    if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
        // No entropy yet this early after boot: the time and process still make a fresh name,
        // and O_EXCL catches the rare clash.
        unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761UL
            ^ static_cast<unsigned long>(::time(nullptr)) ^ reinterpret_cast<std::uintptr_t>(&seed);
        for (unsigned char &c : noise) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            c = static_cast<unsigned char>(seed >> 33);
        }
    }
    std::string suffix;
    for (unsigned char c : noise)
        suffix += letters[c % (sizeof letters - 1)];
    return suffix;
}

bool isLeftoverName(std::string_view name)
{
    if (name.size() < 1 + 1 + tempMarker.size() + tempSuffixLength || name.front() != '.')
        return false;
    const std::size_t markerAt = name.size() - tempSuffixLength - tempMarker.size();
    if (name.substr(markerAt, tempMarker.size()) != tempMarker)
        return false;
    for (const char c : name.substr(name.size() - tempSuffixLength)) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

// Follows symbolic links from path to the file that a write must replace. On return, *info
// holds that file's status, or *exists is false when there is none yet.
std::optional<WriteResult> resolve(const std::string &path, Place &place, struct stat *info, bool *exists)
{
    auto [folder, name] = splitPath(path);
    bool syncable = true;
    Descriptor dir = openFolder(AT_FDCWD, folder, &syncable);
    for (int hop = 0;; ++hop) {
        if (!dir.isValid())
            return systemFailure(errno);
        if (name.empty() || name == "." || name == "..")
            return WriteResult{WriteFailure::NotRegularFile, 0};
        if (::fstatat(dir.get(), name.c_str(), info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return systemFailure(errno);
            *exists = false;
            break;
        }
        *exists = true;
        if (!S_ISLNK(info->st_mode))
            break;
        if (hop == linkLimit)
            return systemFailure(ELOOP);
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(dir.get(), name.c_str(), target.data(), target.size());
        if (length < 0)
            return systemFailure(errno);
        target.resize(static_cast<std::size_t>(length));
        auto [linkFolder, linkName] = splitPath(target);
        name = linkName;
        if (!linkFolder.empty()) {
            // An absolute target starts afresh; a relative one is read from the link's folder.
            const int base = linkFolder.front() == '/' ? AT_FDCWD : dir.get();
            dir = openFolder(base, linkFolder, &syncable);
        }
    }
    place.folder = std::move(dir);
    place.name = name;
    place.syncable = syncable;
    return std::nullopt;
}

// The whole of an opened file, checked again through its descriptor: what was looked at by
// name may have been replaced since.
ReadResult readOpened(const Descriptor &fd, qint64 limit)
{
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return {ReadStatus::Unreadable, {}};
    if (!S_ISREG(info.st_mode))
        return {ReadStatus::NotRegularFile, {}};
    if (info.st_size > limit)
        return {ReadStatus::TooLarge, {}};
    ReadResult result{ReadStatus::Read, {}};
    result.bytes.reserve(static_cast<qsizetype>(info.st_size));
    // One byte past the limit tells a file that grew since fstat from one that fits.
    if (!readAll(fd.get(), result.bytes, limit + 1))
        return {ReadStatus::Unreadable, {}};
    if (result.bytes.size() > limit)
        return {ReadStatus::TooLarge, {}};
    return result;
}

// Refuses anything the program must not write over, as the system sees it now.
std::optional<WriteResult> checkExisting(const Place &place, const struct stat &info)
{
    if (!S_ISREG(info.st_mode))
        return WriteResult{WriteFailure::NotRegularFile, 0};
    // Root passes every access check, but a file nobody may write stays read-only for root too.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return WriteResult{WriteFailure::ReadOnly, 0};
    if (::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES || errno == EPERM)
            return WriteResult{WriteFailure::ReadOnly, 0};
        return systemFailure(errno);
    }
    if (::faccessat(place.folder.get(), place.name.c_str(), R_OK, AT_EACCESS) != 0) {
        if (errno == EACCES || errno == EPERM)
            return WriteResult{WriteFailure::Unreadable, 0};
        return systemFailure(errno);
    }
    if (info.st_size > sizeLimit)
        return WriteResult{WriteFailure::TooLarge, 0};
    return std::nullopt;
}

} // namespace

ReadResult readFile(const QString &path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Looking before opening keeps a device from being opened at all.
    if (::stat(name.constData(), &info) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable, {}};
    if (!S_ISREG(info.st_mode))
        return {ReadStatus::NotRegularFile, {}};
    // Non-blocking, so that a FIFO put in the file's place since the look cannot hang the read.
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.isValid())
        return {errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, {}};
    return readOpened(fd, limit);
}

std::optional<QByteArray> readPrefix(const QString &path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    QByteArray bytes;
    if (!readAll(fd.get(), bytes, limit))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> read(const QString &path)
{
    ReadResult result = readFile(path);
    if (result.status != ReadStatus::Read)
        return std::nullopt;
    return std::move(result.bytes);
}

namespace {

// Writes bytes to a new temporary file in dir, syncs it and renames it over name, then syncs
// dir. An existing file's permission bits (and owner, where the system allows) go to the new
// one; a new file takes newMode less the umask.
WriteResult replaceInFolder(int dir, bool syncable, const std::string &name, std::initializer_list<QByteArrayView> parts,
                            const struct stat *existing, mode_t newMode,
                            const std::function<bool()> &beforeReplacing = {})
{
    std::string temporary;
    Descriptor out;
    for (int attempt = 0; attempt < 100 && !out.isValid(); ++attempt) {
        temporary = "." + name + std::string(tempMarker) + randomSuffix();
        // An existing file's bits are copied below.
        out = Descriptor(::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                  existing ? 0600 : newMode));
        if (!out.isValid() && errno != EEXIST)
            return systemFailure(errno);
    }
    if (!out.isValid())
        return systemFailure(EEXIST);

    auto discard = [&](int error) {
        out = Descriptor();
        ::unlinkat(dir, temporary.c_str(), 0);
        return systemFailure(error);
    };
    if (existing) {
        // Only root may keep another user's ownership; anyone else may still keep the group
        // when they belong to it, as a member writing a shared note does.
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
            if (::fchown(out.get(), existing->st_uid, existing->st_gid) != 0) {
                [[maybe_unused]] const int groupKept =
                    ::fchown(out.get(), static_cast<uid_t>(-1), existing->st_gid);
            }
        }
        if (::fchmod(out.get(), existing->st_mode & 07777) != 0)
            return discard(errno);
    }
    int error = 0;
    for (const QByteArrayView part : parts) {
        if (!writeAll(out.get(), part, &error))
            return discard(error);
    }
    if (::fdatasync(out.get()) != 0)
        return discard(errno);
    // Linux frees the descriptor even when close reports an error, so it is never retried;
    // EINTR there means the data was already synced above.
    if (::close(out.release()) != 0 && errno != EINTR) {
        const int closeError = errno;
        ::unlinkat(dir, temporary.c_str(), 0);
        return systemFailure(closeError);
    }
    if (beforeReplacing && !beforeReplacing()) {
        ::unlinkat(dir, temporary.c_str(), 0);
        return {WriteFailure::ChangedWhileSaving, 0};
    }
    if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
        const int renameError = errno;
        ::unlinkat(dir, temporary.c_str(), 0);
        return systemFailure(renameError);
    }
    if (!syncable)
        return {};
    return syncFolderOf(dir);
}

} // namespace

WriteResult writeAtomically(const QString &path, const QByteArray &bytes, const std::function<bool()> &beforeReplacing)
{
    Place place;
    struct stat info {};
    bool exists = false;
    if (auto refused = resolve(QFile::encodeName(path).toStdString(), place, &info, &exists))
        return *refused;
    if (exists) {
        if (auto refused = checkExisting(place, info))
            return *refused;
    }
    return replaceInFolder(place.folder.get(), place.syncable, place.name, {bytes}, exists ? &info : nullptr, 0666,
                           beforeReplacing);
}

namespace {

// A name directly in a folder: never a path that would lead out of it.
bool isBareName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

} // namespace

ReadResult readFileAt(int folder, const QByteArray &name, qint64 limit)
{
    if (!isBareName(name))
        return {ReadStatus::NotRegularFile, {}};
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, {}};
    if (!S_ISREG(info.st_mode))
        return {ReadStatus::NotRegularFile, {}};
    // Another user's file in a folder of the program's own was put there by someone else.
    if (info.st_uid != ::geteuid())
        return {ReadStatus::Unreadable, {}};
    Descriptor fd(::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd.isValid())
        return {errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, {}};
    return readOpened(fd, limit);
}

WriteResult writeAtomicallyAt(int folder, const QByteArray &name, const QByteArray &bytes)
{
    return writeAtomicallyAt(folder, name, bytes, {});
}

WriteResult writeAtomicallyAt(int folder, const QByteArray &name, QByteArrayView head, QByteArrayView rest)
{
    if (!isBareName(name))
        return {WriteFailure::NotRegularFile, 0};
    return replaceInFolder(folder, true, name.toStdString(), {head, rest}, nullptr, 0600);
}

bool removeAt(int folder, const QByteArray &name)
{
    if (!isBareName(name))
        return false;
    if (::unlinkat(folder, name.constData(), 0) != 0)
        return errno == ENOENT;
    return bool(syncFolderOf(folder));
}

bool renameAt(int folder, const QByteArray &from, const QByteArray &to)
{
    if (!isBareName(from) || !isBareName(to))
        return false;
    // Never over a file that is there. The kernel's own no-replace rename works for folders
    // too; where the file system lacks it, a hard link fails on an existing name, and the old
    // name goes only once the new one stands.
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return bool(syncFolderOf(folder));
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) != 0)
        return false;
    if (!syncFolderOf(folder))
        return false;
    return removeAt(folder, from);
}

void removeLeftovers(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    Descriptor dirFd(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.isValid())
        return;
    DIR *listing = ::fdopendir(::dup(dirFd.get()));
    if (!listing)
        return;
    bool removed = false;
    while (const dirent *entry = ::readdir(listing)) {
        if (!isLeftoverName(entry->d_name))
            continue;
        struct stat info {};
        if (::fstatat(dirFd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
            && ::unlinkat(dirFd.get(), entry->d_name, 0) == 0)
            removed = true;
    }
    ::closedir(listing);
    // One sync for all of them; a leftover that comes back is only removed again next time.
    if (removed)
        syncOpenFolder(dirFd.get());
}

bool remove(const QString &path)
{
    const std::string name = QFile::encodeName(path).toStdString();
    if (::unlink(name.c_str()) != 0)
        return false;
    // Until its folder is synced, a deleted note can come back after a power cut.
    return bool(syncFolderAt(splitPath(name).first));
}

WriteResult syncFolder(const QString &folder)
{
    return syncFolderAt(QFile::encodeName(folder).toStdString());
}

bool removeDurably(const QString &name)
{
    return removeAt(AT_FDCWD, QFile::encodeName(name));
}

} // namespace TextFile

#include "io/trash.h"

#include "io/descriptor.h"
#include "io/textfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Trash {

namespace {

// Far more deletions of one note than anyone makes; past it the note is removed for good
// rather than the trash being searched without end.
constexpr int nameLimit = 10000;

// A folder of the trash, opened without following a link in its place.
Descriptor openFolderAt(int parent, const std::string &name, bool followLink = false)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    return Descriptor(::openat(parent, name.c_str(), flags));
}

// Makes the folder if it is missing, the user's alone, and makes its name durable; true when
// it is there now.
bool makeFolderAt(int parent, const std::string &name)
{
    if (::mkdirat(parent, name.c_str(), 0700) == 0) {
        ::fsync(parent);
        return true;
    }
    return errno == EEXIST;
}

// A trashed note keeps its text, so only a folder of this user's own may take it.
bool isOwnFolder(const Descriptor &folder)
{
    struct stat info {};
    return folder.isValid() && ::fstat(folder.get(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid();
}

dev_t deviceOf(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_dev : dev_t(-1);
}

std::string parentOf(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string currentFolder()
{
    std::string path(256, '\0');
    while (::getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        path.resize(path.size() * 2);
    }
    path.resize(path.find('\0'));
    return path;
}

// Where the home trash lies, by the base directory rules: a relative XDG_DATA_HOME is ignored.
std::string dataHome()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return data;
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return {};
}

// The volume a path is on, or would be on once made: that of its nearest existing folder.
dev_t deviceOfPath(std::string path)
{
    struct stat info {};
    while (::stat(path.c_str(), &info) != 0) {
        if (path == "/")
            return dev_t(-1);
        path = parentOf(path);
    }
    return info.st_dev;
}

// Makes each missing folder of an absolute path, the user's alone, as the base directory
// rules ask of $XDG_DATA_HOME.
Descriptor makeFolders(const std::string &path)
{
    Descriptor folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string::size_type start = 1;
    while (folder.isValid() && start < path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (!makeFolderAt(folder.get(), name))
            return {};
        folder = openFolderAt(folder.get(), name, true);
    }
    return folder;
}

// The trash that takes the working folder's files, and the folder part of their Path= lines:
// absolute for the home trash, relative to the top of the volume for a volume's own trash.
struct Place
{
    Descriptor trash;
    std::string folderPath;
};

Place homeTrash(const std::string &data, const std::string &here)
{
    Descriptor parent = makeFolders(data);
    if (!parent.isValid() || !makeFolderAt(parent.get(), "Trash"))
        return {};
    // The user's own trash may be a link to a folder of the same volume.
    Place place{openFolderAt(parent.get(), "Trash", true), here == "/" ? here : here + '/'};
    if (!isOwnFolder(place.trash))
        return {};
    return place;
}

Place volumeTrash(const std::string &here, dev_t volume)
{
    std::string top = here;
    while (top != "/") {
        struct stat info {};
        const std::string parent = parentOf(top);
        if (::stat(parent.c_str(), &info) != 0 || info.st_dev != volume)
            break;
        top = parent;
    }
    const std::string relative = here == top ? std::string() : here.substr(top == "/" ? 1 : top.size() + 1) + '/';
    const Descriptor topFolder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.isValid())
        return {};
    const std::string user = std::to_string(::getuid());
    // An administrator's .Trash counts only as a real folder with the sticky bit, so that no
    // user can take another's folder in it.
    struct stat shared {};
    if (::fstatat(topFolder.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX)) {
        const Descriptor sharedFolder = openFolderAt(topFolder.get(), ".Trash");
        if (sharedFolder.isValid() && makeFolderAt(sharedFolder.get(), user)) {
            Place place{openFolderAt(sharedFolder.get(), user), relative};
            if (isOwnFolder(place.trash))
                return place;
        }
    }
    const std::string own = ".Trash-" + user;
    if (!makeFolderAt(topFolder.get(), own))
        return {};
    Place place{openFolderAt(topFolder.get(), own), relative};
    if (!isOwnFolder(place.trash))
        return {};
    return place;
}

// "Note3.TXT", then "Note3.2.TXT", "Note3.3.TXT": the extension stays last, so the file
// manager still opens a restored copy as text.
std::string candidateName(const std::string &name, int number)
{
    if (number == 1)
        return name;
    const std::string::size_type dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos)
        return name + '.' + std::to_string(number);
    return name.substr(0, dot) + '.' + std::to_string(number) + name.substr(dot);
}

QByteArray trashInfo(const std::string &path)
{
    // Local time without a zone, as file managers read it. Not time(): its coarse clock can
    // still be in the second before the one the rest of the system reads.
    const QByteArray date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    return QByteArrayLiteral("[Trash Info]\nPath=") + QByteArray::fromStdString(path).toPercentEncoding("/")
        + QByteArrayLiteral("\nDeletionDate=") + date + '\n';
}

// Writes the information file under a new name and syncs it with its folder; false when the
// name is taken, with errno EEXIST, or the file could not be made whole.
bool writeInfo(int info, const std::string &name, const QByteArray &bytes)
{
    const Descriptor file(::openat(info, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isValid())
        return false;
    int error = 0;
    if (!writeAll(file.get(), bytes, &error) || ::fsync(file.get()) != 0 || ::fsync(info) != 0) {
        ::unlinkat(info, name.c_str(), 0);
        errno = EIO;
        return false;
    }
    return true;
}

// Renames the note into files/ without ever replacing a file there; where the file system
// lacks the kernel's no-replace rename, a hard link does the same and the old name goes after.
int renameInto(const std::string &from, int files, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), files, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::linkat(AT_FDCWD, from.c_str(), files, to.c_str(), 0) != 0)
        return errno;
    ::fsync(files);
    if (::unlinkat(AT_FDCWD, from.c_str(), 0) != 0) {
        const int error = errno;
        ::unlinkat(files, to.c_str(), 0);
        return error;
    }
    return 0;
}

// True when the note is in the trash now; false, with the note where it was, when no trash
// of its volume can take it.
bool moveIntoTrash(const std::string &name)
{
    const std::string here = currentFolder();
    const Descriptor folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (here.empty() || !folder.isValid())
        return false;
    const dev_t volume = deviceOf(folder.get());
    // Without a home trash it is not known which volume is the home's, so no volume's trash
    // is made either.
    const std::string data = dataHome();
    if (data.empty())
        return false;
    Place place = deviceOfPath(data + "/Trash") == volume ? homeTrash(data, here) : volumeTrash(here, volume);
    if (!place.trash.isValid() || !makeFolderAt(place.trash.get(), "files") || !makeFolderAt(place.trash.get(), "info"))
        return false;
    const Descriptor files = openFolderAt(place.trash.get(), "files");
    const Descriptor info = openFolderAt(place.trash.get(), "info");
    // A trash on another volume could only take a copy; the note is never copied.
    if (!isOwnFolder(files) || !isOwnFolder(info) || deviceOf(files.get()) != volume)
        return false;

    const QByteArray bytes = trashInfo(place.folderPath + name);
    for (int number = 1; number <= nameLimit; ++number) {
        const std::string trashed = candidateName(name, number);
        struct stat taken {};
        if (::fstatat(files.get(), trashed.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (errno != ENOENT)
            return false;
        // The information file comes first and claims the name, as two programs trashing at
        // once must not take the same one.
        const std::string infoName = trashed + ".trashinfo";
        if (!writeInfo(info.get(), infoName, bytes)) {
            if (errno == EEXIST)
                continue;
            // Only a taken name is worth another try: on a full disk or a trash this user may not
            // write, trying the next name would never end.
            return false;
        }
        const int error = renameInto(name, files.get(), trashed);
        if (error == 0) {
            ::fsync(files.get());
            ::fsync(folder.get());
            return true;
        }
        ::unlinkat(info.get(), infoName.c_str(), 0);
        ::fsync(info.get());
        if (error != EEXIST)
            return false;
    }
    return false;
}

} // namespace

Outcome moveToTrashDurably(const QString &name)
{
    const std::string bare = QFile::encodeName(name).toStdString();
    struct stat file {};
    if (bare.empty() || bare.find('/') != std::string::npos || ::lstat(bare.c_str(), &file) != 0)
        return Outcome::Left;
    // Only a note's own file goes to the trash; a link or anything else is dealt with as before,
    // and so is a note that no trash takes: a folder this user may not write keeps it.
    if (S_ISREG(file.st_mode) && moveIntoTrash(bare))
        return Outcome::Trashed;
    TextFile::remove(name);
    struct stat left {};
    return ::lstat(bare.c_str(), &left) != 0 && errno == ENOENT ? Outcome::Removed : Outcome::Left;
}

} // namespace Trash

/*
 * Chooses places and names for the program's own files from the environment, the user id and the
 * file system. workingFolder() examines the current directory, and key() turns the result into a
 * file name. runtimeFolder() and stateFolder() only pick a path; PrivateFolder::open makes and
 * checks it, so the folder they return may be a refused one.
 */
#include "platform/posix/ownstate.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnState {

namespace {

// An absolute path from the environment, or nothing: the base-directory convention ignores
// relative ones.
QByteArray absoluteVariable(const char *name)
{
    const QByteArray value = qgetenv(name);
    // Unset, empty and relative values all come back empty, so callers need one test.
    return value.startsWith('/') ? value : QByteArray();
}

bool isUsersOwnFolder(const QByteArray &path)
{
    struct stat info {};
    // lstat, so a link at the path does not count as the folder.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// Makes one file name of the text: "my host\n" becomes "my_host". "." and ".." would name folders,
// so they count as no name.
QByteArray cleanName(QByteArray name)
{
    name = name.trimmed();
    for (char &c : name) {
        const bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                          || c == '_' || c == '.';
        if (!fine)
            c = '_';
    }
    if (name.isEmpty() || name == "." || name == "..")
        return {};
    return name;
}

QByteArray firstLineOf(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine(256);
}

} // namespace

QByteArray FolderIdentity::key() const
{
    // Device 2049 and inode 131 give "2049-131".
    return QByteArray::number(device) + '-' + QByteArray::number(inode);
}

FolderIdentity workingFolder()
{
    FolderIdentity folder;
    struct stat info {};
    if (::stat(".", &info) != 0)
        return folder;
    // Known from here on; the birth time and the path may still stay empty.
    folder.known = true;
    folder.device = info.st_dev;
    folder.inode = info.st_ino;
    struct statx extended {};
    // The nanoseconds are padded to nine digits: 5 s and 42 ns give "5.000000042".
    if (::statx(AT_FDCWD, ".", 0, STATX_BTIME, &extended) == 0 && (extended.stx_mask & STATX_BTIME) != 0
        && extended.stx_btime.tv_sec != 0)
        folder.born = QByteArray::number(qint64(extended.stx_btime.tv_sec)) + '.'
                      + QByteArray::number(extended.stx_btime.tv_nsec).rightJustified(9, '0');
    QByteArray path(4096, '\0');
    if (::getcwd(path.data(), static_cast<size_t>(path.size())))
        folder.path = QByteArray(path.constData());
    return folder;
}

PrivateFolder runtimeFolder()
{
    // An absolute value decides alone: if open() refuses it, the refusal is returned and no other
    // place is tried.
    if (const QByteArray runtime = absoluteVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        return PrivateFolder::open(runtime + "/pinlets");
    const QByteArray uid = QByteArray::number(::geteuid());
    // A terminal without the desktop's variables still meets the desktop's own copy.
    if (const QByteArray login = "/run/user/" + uid; isUsersOwnFolder(login))
        return PrivateFolder::open(login + "/pinlets");
    return PrivateFolder::open("/tmp/pinlets-" + uid);
}

PrivateFolder stateFolder()
{
    QByteArray base = absoluteVariable("XDG_STATE_HOME");
    if (base.isEmpty()) {
        const QByteArray home = absoluteVariable("HOME");
        if (home.isEmpty())
            return PrivateFolder::unavailable(QStringLiteral("neither XDG_STATE_HOME nor HOME is set"));
        base = home + "/.local/state";
    }
    return PrivateFolder::open(base + "/pinlets");
}

QByteArray machineName()
{
    for (const char *file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (const QByteArray id = cleanName(firstLineOf(file)); !id.isEmpty())
            return id;
    }
    // gethostname gets one byte less than the array, so a cut name still ends in a zero.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        if (const QByteArray name = cleanName(host); !name.isEmpty())
            return "host-" + name;
    }
    return "this-machine";
}

} // namespace OwnState

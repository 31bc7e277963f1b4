/*
 * Reads, replaces and removes whole files by path, keeping no state between calls. Failure comes
 * back as an empty optional or false, and writing first asks the permission check whether an
 * existing file may be replaced.
 */
#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() returns the bytes it got even when reading breaks off, so only error() tells a
    // partial file from a whole one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool isWritableByPermissions(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // Just one class of bits counts, the owner's first: for the owner of a file with mode 0466,
    // S_IWUSR is clear and the answer is false, though others may write.
    mode_t bit = S_IWOTH;
    if (info.st_uid == ::geteuid())
        bit = S_IWUSR;
    else if (info.st_gid == ::getegid())
        bit = S_IWGRP;
    return (info.st_mode & bit) != 0 && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo::exists(path) && !isWritableByPermissions(path))
        return fail(QStringLiteral("the file is read-only"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Copied first, because cancelWriting() puts its own text in place of the reason.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool remove(const QString &path)
{
    return QFile::remove(path);
}

} // namespace TextFile

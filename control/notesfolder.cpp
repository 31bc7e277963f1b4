#include "control/notesfolder.h"
#include "io/textfile.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace NotesFolder {

std::optional<QString> userFolder()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome)) {
        // Qt's home path falls back to the root folder, which is nobody's data folder.
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return std::nullopt;
        dataHome = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(dataHome + QStringLiteral("/pinlets"));
}

namespace {

// The system's reason for the call that just failed, which set errno.
QString systemReason(int why)
{
    return why ? QString::fromLocal8Bit(std::strerror(why)) : QStringLiteral("the system refused");
}

} // namespace

QString enter(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // The notes are private: a folder made here, and every parent made on the way, is the
    // user's alone. Folders that already exist keep their modes.
    constexpr QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString sofar;
    bool made = false;
    for (const QString &part : parts) {
        const QString parent = sofar.isEmpty() ? QStringLiteral("/") : sofar;
        sofar += u'/' + part;
        const QFileInfo step(sofar);
        if (step.isDir())
            continue;
        if (step.exists() || step.isSymLink())
            return QStringLiteral("cannot create the notes folder %1: %2 is not a folder").arg(absolute, sofar);
        errno = 0;
        if (!QDir().mkdir(sofar, ownerOnly) && !QFileInfo(sofar).isDir())
            return QStringLiteral("cannot create the notes folder %1: %2").arg(absolute, systemReason(errno));
        // A folder is only there for good once its parent is synced; until then every note
        // saved in it could vanish with it after a power cut.
        if (const TextFile::WriteResult synced = TextFile::syncFolder(parent); !synced)
            return QStringLiteral("cannot create the notes folder %1: %2").arg(absolute, systemReason(synced.error));
        made = true;
    }
    if (made) {
        if (const TextFile::WriteResult synced = TextFile::syncFolder(absolute); !synced)
            return QStringLiteral("cannot create the notes folder %1: %2").arg(absolute, systemReason(synced.error));
    }
    errno = 0;
    if (!QDir::setCurrent(absolute))
        return QStringLiteral("cannot use the notes folder %1: %2").arg(absolute, systemReason(errno));
    return {};
}

} // namespace NotesFolder

#include "control/notesfolder.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace NotesFolder {

QString userFolder()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/pinlets"));
}

bool enter(const QString &path, QString *error)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // The notes are private: a folder made here, and every parent made on the way, is the
    // user's alone. Folders that already exist keep their modes.
    constexpr QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString sofar;
    for (const QString &part : parts) {
        sofar += u'/' + part;
        const QFileInfo step(sofar);
        if (step.isDir())
            continue;
        if (step.exists() || step.isSymLink()) {
            *error = QStringLiteral("cannot create the notes folder %1: %2 is not a folder").arg(absolute, sofar);
            return false;
        }
        errno = 0;
        if (!QDir().mkdir(sofar, ownerOnly) && !QFileInfo(sofar).isDir()) {
            const int why = errno;
            *error = QStringLiteral("cannot create the notes folder %1: %2")
                         .arg(absolute, why ? QString::fromLocal8Bit(std::strerror(why))
                                            : QStringLiteral("the system refused"));
            return false;
        }
    }
    errno = 0;
    if (!QDir::setCurrent(absolute)) {
        const int why = errno;
        *error = QStringLiteral("cannot use the notes folder %1: %2")
                     .arg(absolute, why ? QString::fromLocal8Bit(std::strerror(why))
                                        : QStringLiteral("the system refused"));
        return false;
    }
    return true;
}

} // namespace NotesFolder

#include "desktop/helpfilepath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#if !defined(PINLETS_HELP_FILE_FROM_PROGRAM) || !defined(PINLETS_BUILD_FOLDER) || !defined(PINLETS_BUILD_HELP_FILE)
#error "The build names the help file's place beside the program and in the build folder."
#endif

namespace HelpFilePath {

QString value()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString installed =
        QDir::cleanPath(programFolder + u'/' + QStringLiteral(PINLETS_HELP_FILE_FROM_PROGRAM));
    if (QFileInfo(installed).isFile())
        return installed;
    // Only a program inside the build folder falls back on the build's copy: an installation
    // that lacks its help file must show the viewer's report, not a file from elsewhere.
    const QString buildFolder = QStringLiteral(PINLETS_BUILD_FOLDER);
    if (programFolder == buildFolder || programFolder.startsWith(buildFolder + u'/'))
        return QStringLiteral(PINLETS_BUILD_HELP_FILE);
    return installed;
}

} // namespace HelpFilePath

#include "desktop/helpfilepath.h"

#ifndef PINLETS_HELP_FILE
#error "The build names the help file's absolute path in PINLETS_HELP_FILE."
#endif

namespace HelpFilePath {

QString value()
{
    return QStringLiteral(PINLETS_HELP_FILE);
}

} // namespace HelpFilePath

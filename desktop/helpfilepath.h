#pragma once

#include <QString>

// Where the help file "Pinlets.hlp" lives: an absolute path fixed when the program is built
// (PINLETS_HELP_FILE), so Help opens the same file whatever folder the program runs in.
namespace HelpFilePath {

QString value();

} // namespace HelpFilePath

#pragma once

#include <QString>

// Where the help file "Pinlets.hlp" lives: an absolute path found from the program's own place,
// so an installed copy finds the file its installation brought (../share/pinlets/Pinlets.hlp
// beside bin/, whatever the prefix or staging folder), a program run from its build folder
// finds the copy the build keeps there, and Help opens the same file whatever folder the
// program runs in. Needs the application object.
namespace HelpFilePath {

QString value();

} // namespace HelpFilePath

/*
 * Walks the table in order and compares each theme's code with the one given.
 */
#include "colour/themetable.h"

namespace Themes {

std::optional<QColor> themeColor(const QString &code)
{
    for (const Theme &theme : table) {
        if (code == QLatin1String(theme.code))
            return theme.noteColour;
    }
    return std::nullopt;
}

} // namespace Themes

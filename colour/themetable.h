#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The five colour themes. Each has a one-letter code, a swatch shown in the chooser and the
// colour the notes take; the swatch and the note colour differ for every theme but White.
struct Theme
{
    const char *code;
    const char *optionName;
    const char *labelName;
    const char *labelText;
    QColor swatch;
    QColor noteColour;
};

namespace Themes {

inline constexpr std::array<Theme, 5> table = {{
    {"a", "Option1", "Label5", "Yellow", QColor(255, 255, 192), QColor(255, 255, 204)},
    {"b", "Option2", "Label2", "Blue", QColor(192, 255, 255), QColor(153, 255, 255)},
    {"c", "Option3", "Label3", "Green", QColor(192, 255, 192), QColor(204, 255, 204)},
    {"d", "Option4", "Label4", "White", QColor(255, 255, 255), QColor(255, 255, 255)},
    {"e", "Option5", "Label1", "Orange", QColor(255, 192, 128), QColor(246, 211, 0)},
}};

inline constexpr int orange = 4;

// The note colour for a code: an exact, case-sensitive match of "a" to "e"; anything else,
// the empty code included, names no theme.
std::optional<QColor> themeColor(const QString &code);

} // namespace Themes

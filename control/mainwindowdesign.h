#pragma once

#include <QColor>
#include <QString>

// The control window's design, in twips from the top left corner of its inner area.
namespace MainDesign {

inline constexpr int innerWidth = 3465, innerHeight = 2655;
inline constexpr int buttonWidth = 1335, buttonHeight = 375;
inline constexpr QColor blueButton{0, 0, 255};

struct Button
{
    const char *name;
    const char *caption;
    int left;
    int top;
    bool blue;
};

// In tab order: New Pinlet first, so it holds the focus when the window is shown.
inline constexpr Button buttons[] = {
    {"cmdNew", "New Pinlet", 120, 360, true},
    {"cmdExit", "Exit Program", 1920, 2160, true},
    {"cmdSavall", "Save All", 120, 960, false},
    {"cmdDelall", "Delete All", 120, 1560, false},
    {"cmdRestore", "Restore", 1920, 960, false},
    {"cmdHelp", "Help", 120, 2160, false},
    {"cmdPrint", "Print", 1920, 1560, false},
    {"cmdColor", "Choose Color", 1920, 360, false},
};

inline constexpr int pictureLeft = 1440;
inline constexpr int codeLeft = 1440, codeTop = 1440, codeWidth = 495, codeHeight = 285;

} // namespace MainDesign

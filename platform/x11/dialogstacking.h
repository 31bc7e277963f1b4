#pragma once

class QWidget;

// Keeps a window of the program's own that is read at length, Help or About, above the
// program's other windows, the notes among them: the window manager is told that the window
// belongs to the whole program, not to one of its windows.
namespace DialogStacking {

void keepAboveTheProgram(QWidget *window);

} // namespace DialogStacking

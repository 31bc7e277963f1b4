#pragma once

class QWidget;

// Keeps a top-level window off the desktop's taskbar and pager: the notes and the control
// window are reached on the screen and through the notification area, not the taskbar.
namespace Taskbar {

void keepOff(QWidget *window);

} // namespace Taskbar

#pragma once

#include <QIcon>
#include <QPixmap>

// The program's two pictures, 32 by 32 pixels in 16 colours, built into the program.
namespace Pictures {

// A yellow pad ruled in green: every window's icon and the tray icon.
QPixmap notePad();
// A red-headed push-pin on a transparent background, shown on the windows.
QPixmap pushPin();
QIcon programIcon();

} // namespace Pictures

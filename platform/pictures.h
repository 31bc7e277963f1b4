#pragma once

#include <QIcon>
#include <QPixmap>

class QLabel;
class QWidget;

// The program's two pictures, 32 by 32 pixels in 16 colours, built into the program.
namespace Pictures {

// A yellow pad ruled in green: every window's icon and the tray icon.
QPixmap notePad();
// A red-headed push-pin on a transparent background, shown on the windows.
QPixmap pushPin();
QIcon programIcon();

// The push-pin as the note, control and About windows show it: a 480-twip square label named
// Image1 at the window's top edge, with its left edge the given twips from the window's.
QLabel *addPushPin(QWidget *window, int left);

} // namespace Pictures

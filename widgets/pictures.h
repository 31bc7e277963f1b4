#pragma once

#include <QIcon>
#include <QPixmap>

class QLabel;
class QWidget;

// The program's two pictures, built into the program. Each is 32 by 32 device-independent
// pixels: on a screen of pixel ratio 1 it is the 32-pixel, 16-colour original itself; above
// that it is drawn from the picture's larger renderings, so it stays sharp.
namespace Pictures {

// A yellow pad ruled in green: every window's icon and the tray icon. Without a ratio, for
// the screens the program shows on.
QPixmap notePad(qreal ratio);
QPixmap notePad();
// A red-headed push-pin on a transparent background, shown on the windows.
QPixmap pushPin(qreal ratio);
QPixmap pushPin();
// The note pad as every window's icon: it draws each size from 16 to 256 pixels from a
// rendering of its own, the 32-pixel one being the original, and offers a window list the
// sizes from 16 to 64, which Qt sends at the screen's pixel ratio.
QIcon programIcon();

// The push-pin as the note, control and About windows show it: a 480-twip square label named
// Image1 at the window's top edge, with its left edge the given twips from the window's.
QLabel *addPushPin(QWidget *window, int left);

} // namespace Pictures

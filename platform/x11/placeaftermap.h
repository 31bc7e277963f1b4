#pragma once

class QWidget;

// Keeps a top-level window where the program put it when it is shown, even partly off the
// screen: a window manager that pulls every window it maps wholly onto the screen (xfwm4
// does) is asked once, right after the map, to move it back. A move that comes later, by the
// person or by the window manager, is left alone.
namespace PlaceAfterMap {

void keep(QWidget *window);

} // namespace PlaceAfterMap

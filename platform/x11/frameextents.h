#pragma once

#include <QMargins>

#include <chrono>

class QWidget;

// The frame that the window manager puts around a top-level window: its borders, its title
// bar. Known before the window is first shown, so that the window can be placed by its outer
// size, frame included.
namespace FrameExtents {

// Asks the window manager for the frame it will give the window (_NET_REQUEST_FRAME_EXTENTS)
// and waits at most `wait` for its answer. No frame without an X11 window manager that answers
// such requests, or when it has not answered in time: start-up never waits long for it.
QMargins beforeFirstShow(QWidget *window, std::chrono::milliseconds wait = std::chrono::milliseconds(250));

} // namespace FrameExtents

#pragma once

// Which of the desktop's window systems the toolkit talks to.
namespace WindowSystem {

// In a Wayland session that also offers an X server (XWayland, named by DISPLAY), makes Qt
// use the X server, unless QT_QPA_PLATFORM already names a platform. Call before the
// application object exists.
void preferXServerUnderWayland();

} // namespace WindowSystem

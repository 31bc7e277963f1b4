#pragma once

// How the program fits into the user's desktop session.
namespace Session {

// Every window here stands at a fixed place, and Wayland lets no program place its own
// windows, so a Wayland session runs the program through XWayland unless the user chose a
// Qt platform. Call before the application object exists.
void choosePlatform();

} // namespace Session

#pragma once

// What a desktop knows the program by, on every window it opens: its name, the desktop entry
// it was started from and the note-pad icon. Windows that set no icon of their own, such as
// the message boxes, take this one, so a taskbar shows and groups them all as Pinlets.
namespace ProgramIdentity {

inline constexpr char desktopFileName[] = "org.pinlets.Pinlets";

// Called once, right after the application object is made and before any window.
void applyToApplication();

} // namespace ProgramIdentity

#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

// Reading and writing the properties of X11 windows on the toolkit's own connection, for the
// hints that the window manager reads and that the toolkit does not set itself.
namespace X11Properties {

// The toolkit's connection to the X server; nullptr on any other window system.
xcb_connection_t *connection();

xcb_window_t rootWindow(xcb_connection_t *connection);

// The atoms with these names, asked for together in one round trip.
std::vector<xcb_atom_t> atoms(xcb_connection_t *connection, const std::vector<const char *> &names);

// The 32-bit values of a property of this type; empty when it is not set or of another kind.
std::vector<uint32_t> values(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type);

// True while a window manager that follows the desktop conventions manages the screen and
// says that it supports this atom.
bool windowManagerSupports(xcb_connection_t *connection, xcb_atom_t feature);

} // namespace X11Properties

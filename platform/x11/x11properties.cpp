/*
 * Asks the X server about window properties over the connection Qt already holds. connection()
 * comes first, and the other functions need its result not to be null. windowManagerSupports()
 * builds on the rest: it turns names into atoms, finds the root window and reads its properties
 * through values().
 */
#include "platform/x11/x11properties.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace X11Properties {

xcb_connection_t *connection()
{
    // Before the application object exists, and on a platform other than X11, the pointer stays
    // null and the caller gets nullptr.
    QNativeInterface::QX11Application *x11 = nullptr;
    if (qGuiApp)
        x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    // Takes the first screen's root; a setup that lists no screen gives XCB_WINDOW_NONE.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

std::vector<xcb_atom_t> atoms(xcb_connection_t *connection, const std::vector<const char *> &names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    // Reading each reply inside this loop would cost one round trip per name. The 0 makes the
    // server create an atom that does not exist yet.
    for (const char *name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name));
    std::vector<xcb_atom_t> found;
    found.reserve(names.size());
    for (const xcb_intern_atom_cookie_t &cookie : cookies) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        // A failed request still fills its place, so that found[i] belongs to names[i].
        found.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        std::free(reply);
    }
    return found;
}

std::vector<uint32_t> values(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type)
{
    // The length counts 32-bit units, so at most 1024 values come back.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr);
    std::vector<uint32_t> found;
    if (reply && reply->type == type && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        // The reply gives its length in bytes: 12 bytes make 3 values.
        found.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return found;
}

bool windowManagerSupports(xcb_connection_t *connection, xcb_atom_t feature)
{
    const std::vector<xcb_atom_t> names = atoms(connection, {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"});
    const xcb_window_t root = rootWindow(connection);
    const std::vector<uint32_t> check = values(connection, root, names[0], XCB_ATOM_WINDOW);
    if (check.empty())
        return false;
    // A window manager that ended leaves the root naming a check window that is gone; a live
    // one's check window names itself.
    const std::vector<uint32_t> itself = values(connection, check.front(), names[0], XCB_ATOM_WINDOW);
    if (itself.empty() || itself.front() != check.front())
        return false;
    // Read only once the manager has proved alive, since this list on the root can also outlive
    // its writer.
    const std::vector<uint32_t> supported = values(connection, root, names[1], XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

} // namespace X11Properties

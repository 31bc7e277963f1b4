#include "platform/x11/frameextents.h"

#include "platform/x11/x11properties.h"

#include <QWidget>

#include <cmath>
#include <cstring>
#include <thread>

namespace FrameExtents {

QMargins beforeFirstShow(QWidget *window, std::chrono::milliseconds wait)
{
    xcb_connection_t *connection = X11Properties::connection();
    if (!connection)
        return {};
    const std::vector<xcb_atom_t> names =
        X11Properties::atoms(connection, {"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"});
    if (!X11Properties::windowManagerSupports(connection, names[0]))
        return {};

    // The native window with its final flags: the window manager answers by the decorations
    // those ask for.
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = names[0];
    xcb_send_event(connection, 0, X11Properties::rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(connection);

    // The toolkit reads the events of its connection on a thread of its own, so the answer is
    // looked for on the window itself, each look one round trip.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const std::vector<uint32_t> extents = X11Properties::values(connection, id, names[1], XCB_ATOM_CARDINAL);
        if (extents.size() == 4) {
            // Left, right, top, bottom, in device pixels.
            const double ratio = window->devicePixelRatioF();
            auto logical = [ratio](uint32_t pixels) { return static_cast<int>(std::lround(pixels / ratio)); };
            return QMargins(logical(extents[0]), logical(extents[2]), logical(extents[1]), logical(extents[3]));
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace FrameExtents

#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

// What a window manager and a taskbar do to and read from a window, for tests on a real X
// server. Read here on the test's side, not through the program's own helpers.
namespace X11Window {

inline xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline xcb_atom_t atom(const char *name)
{
    xcb_connection_t *c = connection();
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

inline xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

inline xcb_window_t idOf(QWidget *window)
{
    return static_cast<xcb_window_t>(window->winId());
}

// A property of 32-bit values as the server holds it; empty when it is not set.
inline std::vector<uint32_t> values(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_connection_t *c = connection();
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    std::vector<uint32_t> found;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        found.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return found;
}

// One property of an X window, whole, as its bytes.
inline QByteArray property(QWidget *window, const char *name, xcb_atom_t type)
{
    xcb_connection_t *c = connection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, idOf(window), atom(name), type, 0, 16u << 20), nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// The class half of WM_CLASS: instance name, NUL, class name, NUL.
inline QString windowClass(QWidget *window)
{
    const QList<QByteArray> parts = property(window, "WM_CLASS", XCB_ATOM_STRING).split('\0');
    return parts.size() >= 2 ? QString::fromLatin1(parts.at(1)) : QString();
}

// The pictures of _NET_WM_ICON: width, height, then that many ARGB pixels, one after another.
inline QList<QImage> windowIcons(QWidget *window)
{
    const QByteArray raw = property(window, "_NET_WM_ICON", XCB_ATOM_CARDINAL);
    const auto *items = reinterpret_cast<const quint32 *>(raw.constData());
    const qsizetype count = raw.size() / 4;
    QList<QImage> icons;
    for (qsizetype at = 0; at + 2 <= count;) {
        const int width = int(items[at]), height = int(items[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > count)
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, items[at + y * width + x]);
        }
        icons << image;
        at += qsizetype(width) * height;
    }
    return icons;
}

// Sends the WM_DELETE_WINDOW message a window manager sends for its close box or Alt+F4.
inline void sendCloseRequest(QWidget *window)
{
    xcb_connection_t *c = connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

// The Motif hints on the window: which functions (close, move...) it offers the window
// manager. Nothing when the window sets none.
struct MotifHints
{
    uint32_t flags = 0;
    uint32_t functions = 0;
};
inline constexpr uint32_t motifHasFunctions = 1u << 0;
inline constexpr uint32_t motifFunctionAll = 1u << 0;
inline constexpr uint32_t motifFunctionClose = 1u << 5;

inline std::optional<MotifHints> motifHints(QWidget *window)
{
    xcb_connection_t *c = connection();
    const xcb_atom_t hints = atom("_MOTIF_WM_HINTS");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()), hints, hints, 0, 5), nullptr);
    std::optional<MotifHints> found;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 8) {
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        found = MotifHints{values[0], values[1]};
    }
    std::free(reply);
    return found;
}

// True when the window manager may offer to close the window, by the hints it reads.
inline bool offersClose(QWidget *window)
{
    const std::optional<MotifHints> hints = motifHints(window);
    if (!hints || !(hints->flags & motifHasFunctions))
        return true;
    if (hints->functions & motifFunctionAll) // "all but the ones listed"
        return !(hints->functions & motifFunctionClose);
    return hints->functions & motifFunctionClose;
}

} // namespace X11Window

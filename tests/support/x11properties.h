#pragma once

#include "tests/support/x11window.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdlib>

// What a window list reads from a window on a real X server: its class and its icons.
namespace X11Properties {

// One property of an X window, whole, as its bytes.
inline QByteArray property(QWidget *window, const char *name, xcb_atom_t type)
{
    xcb_connection_t *c = X11Window::connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, X11Window::atom(name), type, 0, 16u << 20), nullptr);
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

} // namespace X11Properties

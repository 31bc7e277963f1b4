#include "platform/taskbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

namespace Taskbar {

namespace {

struct StateAtoms
{
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
};

// The same three atoms serve every window shown, so they are asked for once, together, in one
// round trip to the X server.
const StateAtoms &stateAtoms(xcb_connection_t *connection)
{
    static xcb_connection_t *askedOn = nullptr;
    static StateAtoms atoms;
    if (askedOn == connection)
        return atoms;
    const char *names[] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(names[i])), names[i]);
    xcb_atom_t *targets[] = {&atoms.state, &atoms.skipTaskbar, &atoms.skipPager};
    for (int i = 0; i < 3; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        *targets[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
    askedOn = connection;
    return atoms;
}

xcb_connection_t *x11Connection()
{
    QNativeInterface::QX11Application *x11 = nullptr;
    if (qGuiApp)
        x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Sets the hint on the window just before it is mapped. The show event arrives after the
// native window exists and before the window manager sees it, and the toolkit keeps state
// atoms it finds on an unmapped window.
class SkipTaskbarHint final : public QObject
{
public:
    explicit SkipTaskbarHint(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            apply(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void apply(QWidget *window)
    {
        xcb_connection_t *connection = x11Connection();
        if (!connection || !window->windowHandle())
            return;
        const StateAtoms &atoms = stateAtoms(connection);
        const xcb_atom_t hints[] = {atoms.skipTaskbar, atoms.skipPager};
        const auto id = static_cast<xcb_window_t>(window->winId());
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, atoms.state, XCB_ATOM_ATOM, 32, 2, hints);
        xcb_flush(connection);
    }
};

} // namespace

void keepOff(QWidget *window)
{
    new SkipTaskbarHint(window);
}

} // namespace Taskbar

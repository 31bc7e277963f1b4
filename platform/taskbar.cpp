#include "platform/taskbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

namespace Taskbar {

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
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
        const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
        const xcb_atom_t hints[] = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                    internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
        const auto id = static_cast<xcb_window_t>(window->winId());
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 2, hints);
        xcb_flush(connection);
    }
};

} // namespace

void keepOff(QWidget *window)
{
    new SkipTaskbarHint(window);
}

} // namespace Taskbar

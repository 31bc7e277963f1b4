#include "platform/x11/taskbar.h"

#include "platform/x11/x11properties.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>

namespace Taskbar {

namespace {

// Qt's X11 plugin offers no skip-taskbar or skip-pager state, so the two atoms go into the
// window's _NET_WM_STATE just before it is mapped: the show event arrives after the native
// window exists and before the window manager sees it, and the toolkit keeps the state atoms
// it finds on an unmapped window. Each is added only when it is missing: a window manager
// that keeps the property while the window is hidden finds each once at every show, and one
// that drops it when it lets the window go gets it back.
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
        xcb_connection_t *connection = X11Properties::connection();
        if (!connection || !window->windowHandle())
            return;
        const std::vector<xcb_atom_t> atoms = X11Properties::atoms(
            connection, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
        const auto id = static_cast<xcb_window_t>(window->winId());
        std::vector<uint32_t> states = X11Properties::values(connection, id, atoms[0], XCB_ATOM_ATOM);
        const std::size_t before = states.size();
        for (const xcb_atom_t hint : {atoms[1], atoms[2]}) {
            if (std::find(states.begin(), states.end(), hint) == states.end())
                states.push_back(hint);
        }
        if (states.size() == before)
            return;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[0], XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());
        xcb_flush(connection);
    }
};

} // namespace

void keepOff(QWidget *window)
{
    new SkipTaskbarHint(window);
}

} // namespace Taskbar

#include "platform/x11/placeaftermap.h"

#include "platform/x11/x11properties.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <optional>

namespace PlaceAfterMap {

namespace {

// Where the window's own area stands on the screen, in the server's pixels, as the X server
// has it now: the toolkit learns of a window manager's move only after the window's expose.
std::optional<QPoint> serverPosition(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, X11Properties::rootWindow(connection), 0, 0),
        nullptr);
    std::optional<QPoint> position;
    if (reply)
        position = QPoint(reply->dst_x, reply->dst_y);
    std::free(reply);
    return position;
}

// The place is read from the server at the show event, before the window manager sees the
// window, and compared at the first expose, once the window manager has placed and mapped
// it. A window manager honours a program's move of its own mapped window, so one request puts
// it back; the toolkit follows the window manager's answer as it follows any move. Without a
// window manager, or under one that leaves the place alone, the two agree and nothing is sent.
class MapPlaceKeeper final : public QObject
{
public:
    explicit MapPlaceKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            rememberPlace();
        else if (watched == m_window && event->type() == QEvent::Hide)
            m_asked.reset();
        else if (m_asked && event->type() == QEvent::Expose && watched == m_native && m_native->isExposed())
            putBack();
        return false;
    }

private:
    void rememberPlace()
    {
        m_asked.reset();
        xcb_connection_t *connection = X11Properties::connection();
        QWindow *native = m_window->windowHandle();
        if (!connection || !native)
            return;
        if (native != m_native) {
            if (m_native)
                m_native->removeEventFilter(this);
            m_native = native;
            m_native->installEventFilter(this);
        }
        m_asked = serverPosition(connection, static_cast<xcb_window_t>(m_window->winId()));
    }

    // Once per show: a move that comes later, the person's or the window manager's, stays.
    void putBack()
    {
        const QPoint asked = *m_asked;
        m_asked.reset();
        xcb_connection_t *connection = X11Properties::connection();
        const auto id = static_cast<xcb_window_t>(m_window->winId());
        const std::optional<QPoint> now = serverPosition(connection, id);
        if (!now || *now == asked)
            return;
        const uint32_t place[] = {static_cast<uint32_t>(asked.x()), static_cast<uint32_t>(asked.y())};
        xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_flush(connection);
    }

    QWidget *m_window;
    QPointer<QWindow> m_native;
    std::optional<QPoint> m_asked;
};

} // namespace

void keep(QWidget *window)
{
    new MapPlaceKeeper(window);
}

} // namespace PlaceAfterMap

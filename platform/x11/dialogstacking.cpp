#include "platform/x11/dialogstacking.h"

#include "platform/x11/x11properties.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace DialogStacking {

namespace {

// The root window, as a window the toolkit knows but does not own. A window transient for the
// root is transient for every window of its program (the desktop conventions' group
// transient), and window managers keep it above them all. The toolkit's own choice for a
// dialog without a parent, its hidden client leader window, is read that way by some window
// managers and as no parent at all by others, openbox among them.
QWindow *rootWindow(xcb_connection_t *connection)
{
    static QWindow *root = nullptr;
    if (!root) {
        root = QWindow::fromWinId(X11Properties::rootWindow(connection));
        if (root)
            root->QObject::setParent(QCoreApplication::instance());
    }
    return root;
}

} // namespace

void keepAboveTheProgram(QWidget *window)
{
    xcb_connection_t *connection = X11Properties::connection();
    if (!connection || !window->isWindow())
        return;
    window->winId();
    if (QWindow *root = rootWindow(connection))
        window->windowHandle()->setTransientParent(root);
}

} // namespace DialogStacking

/*
 * Chooses Qt's X11 plugin in a Wayland session; it must run before the application object is
 * constructed, which reads QT_QPA_PLATFORM.
 */
#include "platform/x11/windowsystem.h"

#include <QByteArray>
#include <QtGlobal>

namespace WindowSystem {

void preferXServerUnderWayland()
{
    // A platform already chosen stands, and without DISPLAY xcb has no server to reach.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (wayland)
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace WindowSystem

#include "control/mainwindow.h"
#include "control/session.h"
#include "platform/returnkeyfilter.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Session::choosePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pinlets"));
    // The program ends only through Exit: hiding the control window to the tray, or closing
    // the last message box while it is hidden, must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    ReturnKeyFilter::installOnApplication();

    MainWindow window;
    window.show();
    return QApplication::exec();
}

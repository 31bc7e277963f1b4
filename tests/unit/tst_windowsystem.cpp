/*
 * Checks when preferXServerUnderWayland() sets QT_QPA_PLATFORM to xcb: an X display is named, the
 * session shows a sign of Wayland, and no platform has been chosen. Each row sets up four
 * environment variables, makes the call and reads the choice back. The variables belong to the
 * whole process, so each row sets or clears all four and nothing carries over from the row before.
 */
#include "platform/x11/windowsystem.h"

#include <QTest>

class TestWindowSystem final : public QObject
{
    Q_OBJECT

private slots:
    void platformChoice_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("chosenBefore");
        QTest::addColumn<QByteArray>("chosenAfter");
        QTest::newRow("X session") << QByteArray(":0") << QByteArray() << QByteArray("x11") << QByteArray()
                                   << QByteArray();
        QTest::newRow("Wayland display with XWayland") << QByteArray(":0") << QByteArray("wayland-0")
                                                       << QByteArray() << QByteArray() << QByteArray("xcb");
        QTest::newRow("Wayland session type with XWayland") << QByteArray(":1") << QByteArray()
                                                            << QByteArray("wayland") << QByteArray()
                                                            << QByteArray("xcb");
        // Without DISPLAY there is no X server to prefer, so the choice stays unset.
        QTest::newRow("Wayland without an X server") << QByteArray() << QByteArray("wayland-0")
                                                     << QByteArray("wayland") << QByteArray() << QByteArray();
        QTest::newRow("the user's own choice stays") << QByteArray(":0") << QByteArray("wayland-0")
                                                     << QByteArray("wayland") << QByteArray("wayland")
                                                     << QByteArray("wayland");
        QTest::newRow("no desktop at all") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                           << QByteArray();
    }
    void platformChoice()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, chosenBefore);
        QFETCH(QByteArray, chosenAfter);
        // An empty cell removes the variable rather than setting it to an empty value.
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("XDG_SESSION_TYPE", sessionType);
        set("QT_QPA_PLATFORM", chosenBefore);

        WindowSystem::preferXServerUnderWayland();

        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), chosenAfter);
    }
};

// No application object is made: QGuiApplication would read QT_QPA_PLATFORM at its creation, while
// here the variable is only test data.
QTEST_APPLESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"

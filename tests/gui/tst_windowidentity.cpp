// What a taskbar reads from each of the program's X windows: the window class "Pinlets",
// which a desktop matches to the desktop entry's StartupWMClass, and the note-pad icon in
// several sizes, the 32-pixel one being the original picture. Message boxes set no icon of
// their own and must carry the program's too.
#include "platform/programidentity.h"
#include "support/onscreen.h"
#include "support/x11window.h"

#include <QTest>

#include <cstdlib>

using namespace OnScreen;

namespace {

// One property of an X window, whole, as its bytes.
QByteArray property(QWidget *window, const char *name, xcb_atom_t type)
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
QString windowClass(QWidget *window)
{
    const QList<QByteArray> parts = property(window, "WM_CLASS", XCB_ATOM_STRING).split('\0');
    return parts.size() >= 2 ? QString::fromLatin1(parts.at(1)) : QString();
}

// The pictures of _NET_WM_ICON: width, height, then that many ARGB pixels, one after another.
QList<QImage> windowIcons(QWidget *window)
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

struct Identity
{
    QString windowClass;
    QList<int> iconSizes;
    QImage icon32;
};

Identity identityOf(QWidget *window)
{
    Identity seen;
    seen.windowClass = windowClass(window);
    for (const QImage &icon : windowIcons(window)) {
        if (icon.width() == icon.height())
            seen.iconSizes << icon.width();
        if (icon.size() == QSize(32, 32))
            seen.icon32 = icon;
    }
    std::sort(seen.iconSizes.begin(), seen.iconSizes.end());
    return seen;
}

// Opens a window the way a person does: the control window is up already, New opens note 1,
// Choose Color the chooser and Help > About the About window.
bool openWindow(MainWindow &program, const QString &name)
{
    if (name == QLatin1String("FrmNote1") && !click(program.button("cmdNew")))
        return false;
    if (name == QLatin1String("frmColor") && !click(program.button("cmdColor")))
        return false;
    if (name == QLatin1String("frmAbt")) {
        if (!activate(&program) || !press(Qt::Key_H, Qt::AltModifier)
            || !QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }) || !press(Qt::Key_A))
            return false;
    }
    return QTest::qWaitFor([&name] { return isShown(name); });
}

} // namespace

class TestWindowIdentity final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program starts: before any window exists.
        ProgramIdentity::applyToApplication();
        QCOMPARE(QGuiApplication::desktopFileName(), QString("org.pinlets.Pinlets"));
    }

    void eachWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("control window") << "frmMain";
        QTest::newRow("note window") << "FrmNote1";
        QTest::newRow("colour chooser") << "frmColor";
        QTest::newRow("About window") << "frmAbt";
    }
    void eachWindow()
    {
        QFETCH(QString, window);
        WorkingFolder folder;
        const auto program = startProgram();
        QVERIFY(openWindow(*program, window));
        QWidget *shown = topLevel(window);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        checkIdentity(identityOf(shown));
    }

    // New with an empty note already open tells so in a message box, which is checked while
    // it is up and then answered with Return.
    void messageBox()
    {
        WorkingFolder folder;
        const auto program = startProgram();
        QVERIFY(click(program->button("cmdNew")));
        QVERIFY(QTest::qWaitFor([] { return isShown("FrmNote1"); }));

        std::optional<Identity> seen;
        QString text;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("messageBox") || !box->isVisible()
                || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            look.stop();
            seen = identityOf(box);
            text = box->findChild<QLabel *>("messageText")->text();
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        look.start(10);
        QVERIFY(activate(program.get()));
        QVERIFY(click(program->button("cmdNew")));
        QVERIFY(QTest::qWaitFor([&] { return seen.has_value(); }));
        QCOMPARE(text, QString("You have an unused Pinlet already opened"));
        checkIdentity(*seen);
    }

private:
    static void checkIdentity(const Identity &seen)
    {
        QCOMPARE(seen.windowClass, QString("Pinlets"));
        QVERIFY2(seen.iconSizes.contains(32), qPrintable(toText(seen.iconSizes)));
        QVERIFY2(seen.iconSizes.contains(16) && seen.iconSizes.contains(256), qPrintable(toText(seen.iconSizes)));
        const QImage original = QImage(QStringLiteral(RESOURCES_DIR "/notepad.xpm")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(seen.icon32, original);
    }

    static QString toText(const QList<int> &sizes)
    {
        QStringList items;
        for (const int size : sizes)
            items << QString::number(size);
        return items.join(QLatin1Char(' '));
    }
};

QTEST_MAIN(TestWindowIdentity)
#include "tst_windowidentity.moc"

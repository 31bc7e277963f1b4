// What a taskbar reads from each of the program's X windows: the window class "Pinlets",
// which a desktop matches to the desktop entry's StartupWMClass, and the note-pad icon in
// several sizes, the 32-pixel one being the original picture. Message boxes set no icon of
// their own and must carry the program's too.
#include "tests/support/onscreen.h"
#include "tests/support/x11window.h"
#include "widgets/programidentity.h"

#include <QTest>

using namespace OnScreen;

namespace {

struct Identity
{
    QString windowClass;
    QList<int> iconSizes;
    QImage icon32;
};

Identity identityOf(QWidget *window)
{
    Identity seen;
    seen.windowClass = X11Window::windowClass(window);
    for (const QImage &icon : X11Window::windowIcons(window)) {
        if (icon.width() == icon.height())
            seen.iconSizes << icon.width();
        if (icon.size() == QSize(32, 32))
            seen.icon32 = icon;
    }
    std::sort(seen.iconSizes.begin(), seen.iconSizes.end());
    return seen;
}

// Opens a window the way a person does: the control window is up already, New opens note 1,
// Choose Color the chooser, Help the help viewer and Help > About the About window.
bool openWindow(MainWindow &program, const QString &name)
{
    if (name == QLatin1String("FrmNote1") && !click(program.button("cmdNew")))
        return false;
    if (name == QLatin1String("frmColor") && !click(program.button("cmdColor")))
        return false;
    if (name == QLatin1String("helpViewer") && !click(program.button("cmdHelp")))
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
        QTest::newRow("help viewer") << "helpViewer";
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
    // A window list is offered the note pad from 16 to 64 pixels at ratio 1.
    static void checkIdentity(const Identity &seen)
    {
        QCOMPARE(seen.windowClass, QString("Pinlets"));
        QCOMPARE(toText(seen.iconSizes), QString("16 24 32 48 64"));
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

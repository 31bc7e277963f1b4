// A run on a dark desktop: the GTK platform theme with the dark Adwaita theme, as a dark GNOME
// desktop has it. After a line is typed into a note with real key presses, a screenshot of the
// whole screen shows the notes' dark text and frame line on the pale pad, the blue button's
// solid face with its dark caption, and the menu bar, which the program leaves to the desktop,
// in the dark scheme.
#include "tests/support/onscreen.h"
#include "tests/support/pixels.h"

#include <QScreen>
#include <QTest>

using namespace OnScreen;

namespace {

QImage screenshot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The top-left corner of a window's drawing area on the screen.
QPoint originOf(const QWidget *widget)
{
    return widget->mapToGlobal(QPoint(0, 0));
}

QColor at(const QImage &shot, QPoint point)
{
    return QColor(shot.pixel(point));
}

} // namespace

class TestDarkDesktop final : public QObject
{
    Q_OBJECT

private slots:
    void typedTextAndMenuBar()
    {
        // Without a dark desktop palette the checks below would prove nothing.
        QVERIFY2(QApplication::palette().color(QPalette::Window).lightness() < 100,
                 qPrintable(QApplication::palette().color(QPalette::Window).name()));

        WorkingFolder folder;
        putFile("Note2.TXT", "HHHH MMMM WWWW\r\n");
        putFile("Note10.TXT", "from the file\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QWidget *two = topLevel("FrmNote2");
        QWidget *ten = topLevel("FrmNote10");
        QVERIFY(two && ten);
        QVERIFY(QTest::qWaitForWindowExposed(two));
        QVERIFY(QTest::qWaitForWindowExposed(ten));

        QVERIFY(clickIntoNote(2));
        QVERIFY(press(Qt::Key_Return));
        QVERIFY(type("typed XXXX"));

        // Typing shows once note 2's second line has dark pixels.
        const QPoint note2 = originOf(two);
        const QRect typedLine(note2 + QPoint(8, 16 + 18), QSize(185, 18));
        QTRY_VERIFY2(countPixels(screenshot(), typedLine, isDark) > 30, "the typed line is not dark on the pad");
        const QImage shot = screenshot();

        const QRect bothLines(note2 + QPoint(8, 16), QSize(185, 36));
        QVERIFY2(countPixels(shot, bothLines, isDark) > 80, "note 2's two lines hold no dark text");
        QCOMPARE(countPixels(shot, bothLines, isWhitish), 0);
        QCOMPARE(at(shot, note2 + QPoint(100, 110)), QColor(255, 255, 192)); // the pad below the text
        QCOMPARE(at(shot, note2 + QPoint(0, 64)), QColor(0, 0, 0));          // frame line, left edge
        QCOMPARE(at(shot, note2 + QPoint(20, 128)), QColor(0, 0, 0));        // bottom edge
        QCOMPARE(at(shot, note2 + QPoint(200, 64)), QColor(0, 0, 0));        // right edge

        const QPoint note10 = originOf(ten);
        QVERIFY2(countPixels(shot, QRect(note10 + QPoint(8, 16), QSize(185, 18)), isDark) > 30,
                 "note 10's text from its file is not dark");
        QCOMPARE(at(shot, note10 + QPoint(0, 64)), QColor(128, 128, 128)); // note 10's frame line is grey

        // New Pinlet stands at (120, 360) twips, 89 x 25 pixels: its face at the corners, its
        // caption inside.
        const QPoint inner = originOf(program->centralWidget());
        const QPoint newPinlet = inner + QPoint(8, 24);
        QCOMPARE(at(shot, newPinlet + QPoint(3, 2)), QColor(0, 0, 255));
        QCOMPARE(at(shot, newPinlet + QPoint(85, 22)), QColor(0, 0, 255));
        QVERIFY2(countPixels(shot, QRect(newPinlet + QPoint(3, 3), QSize(83, 19)), isDark) > 15,
                 "New Pinlet's caption is not dark");
        QCOMPARE(at(shot, inner + QPoint(113, 80)), QColor(255, 255, 192)); // the control window's pad

        // The menu bar, between the window's top and its pad.
        const QColor menu = at(shot, QPoint(inner.x() + 220, (originOf(program.get()).y() + inner.y()) / 2));
        QVERIFY2(menu.red() < 100 && menu.green() < 100 && menu.blue() < 100,
                 qPrintable("the menu bar does not follow the dark scheme: " + menu.name()));
        QCOMPARE(boxes.unexpected, 0);
        QCOMPARE(end.ends, 0);
    }
};

int main(int argc, char *argv[])
{
    // The dark scheme comes from the desktop, read by the platform theme at start-up.
    qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    qputenv("GTK_THEME", "Adwaita:dark");
    QApplication app(argc, argv);
    TestDarkDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_darkdesktop.moc"

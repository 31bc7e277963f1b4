// A run on a dark desktop: the GTK platform theme with the dark Adwaita theme, as a dark GNOME
// desktop has it. The program's own surfaces keep the design's dark text and lines on the pale
// pad: notes with a line typed into them by real key presses, the coloured buttons, the About
// window's labels and the colour chooser's swatch names. What it leaves to the desktop (the
// menu bar, the buttons it does not colour) follows the dark scheme.
#include "notes/notewindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/onscreen.h"
#include "tests/support/pixels.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace OnScreen;

namespace {

QImage screenshot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// What the screen shows of one window, as a screenshot cut to it would.
QImage onScreen(const QWidget *window)
{
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    return screenshot().copy(QRect(origin, window->size()));
}

QRect twipsRect(int left, int top, int width, int height)
{
    return Twips::toScreenRect(left, top, width, height);
}

bool isLightness(QRgb pixel, int below) { return QColor(pixel).lightness() < below; }

} // namespace

class TestDarkDesktop final : public QObject
{
    Q_OBJECT

private slots:
    void desktopSchemeIsDark()
    {
        // Without a dark desktop palette the other checks would prove nothing.
        const QPalette desktop = QApplication::palette();
        QVERIFY2(desktop.color(QPalette::Window).lightness() < 100,
                 qPrintable(desktop.color(QPalette::Window).name()));
        QVERIFY2(desktop.color(QPalette::Text).lightness() > 200, qPrintable(desktop.color(QPalette::Text).name()));
        QVERIFY2(desktop.color(QPalette::WindowText).lightness() > 200,
                 qPrintable(desktop.color(QPalette::WindowText).name()));
    }

    // A note with a line from its file and a line typed into it, in the design colour or a
    // theme's: both lines are dark on the pad and the frame line is visible on every edge.
    void noteTextAndFrameStayDark_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("colourFile");
        QTest::addColumn<QColor>("pad");
        QTest::addColumn<QColor>("frame");
        QTest::newRow("note 2, design colour") << 2 << QByteArray() << QColor(255, 255, 192) << QColor(0, 0, 0);
        QTest::newRow("note 5, Green theme") << 5 << QByteArray("c\r\n") << QColor(204, 255, 204) << QColor(0, 0, 0);
        QTest::newRow("note 8, Blue theme") << 8 << QByteArray("b\r\n") << QColor(153, 255, 255) << QColor(0, 0, 0);
        QTest::newRow("note 10, design colour, grey frame")
            << 10 << QByteArray() << QColor(255, 255, 192) << QColor(128, 128, 128);
        QTest::newRow("note 10, Orange theme, grey frame")
            << 10 << QByteArray("e\r\n") << QColor(246, 211, 0) << QColor(128, 128, 128);
    }
    void noteTextAndFrameStayDark()
    {
        QFETCH(int, slot);
        QFETCH(QByteArray, colourFile);
        QFETCH(QColor, pad);
        QFETCH(QColor, frame);
        WorkingFolder folder;
        putFile(QStringLiteral("Note%1.TXT").arg(slot), "HHHH MMMM WWWW\r\n");
        if (!colourFile.isEmpty())
            putFile(QStringLiteral("Note12.TXT"), colourFile);
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QWidget *note = topLevel(QStringLiteral("FrmNote%1").arg(slot));
        QVERIFY(note && note->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(note));
        QVERIFY(clickIntoNote(slot));
        QVERIFY(press(Qt::Key_Return));
        QVERIFY(type("typed XXXX"));

        const QRect text = twipsRect(120, 240, 2775, 1575);
        const QRect fileLine(text.left(), text.top(), text.width(), 18);
        const QRect typedLine = fileLine.translated(0, fileLine.height());
        // Typing shows once the second line has dark pixels.
        QTRY_VERIFY2(countPixels(onScreen(note), typedLine, isDark) > 30, "no dark typed text in the note");
        const QImage shot = onScreen(note);
        QVERIFY2(countPixels(shot, fileLine, isDark) > 30, "no dark text from the file in the note");
        const QRect lines = fileLine.united(typedLine);
        QVERIFY2(countPixels(shot, lines, isDark) > 80, "the note's two lines hold little dark text");
        QCOMPARE(countPixels(shot, lines, isWhitish), 0);
        // Blank pad below the two lines, clear of the frame.
        QCOMPARE(QColor(shot.pixel(text.center().x(), text.bottom() - 10)), pad);

        // The frame line, one pixel on every edge of a 3015 x 1935 twips frame.
        const QRect line = twipsRect(0, 0, 3015, 1935);
        const int midY = line.center().y();
        // Left of the push-pin, where nothing covers the top edge.
        const int clearX = twipsRect(300, 0, 1, 1).x();
        for (const QPoint &at : {QPoint(0, midY), QPoint(line.right(), midY), QPoint(clearX, 0), QPoint(clearX, line.bottom())})
            QVERIFY2(QColor(shot.pixel(at)) == frame, qPrintable(describe(shot.pixel(at))));
        QCOMPARE(boxes.unexpected, 0);
        QCOMPARE(end.ends, 0);
    }

    // Note 1's Delete caption is dark on its pad face; the other notes' buttons are the
    // platform's, dark under this scheme.
    void deleteCaptions()
    {
        WorkingFolder folder;
        putFile(QStringLiteral("Note1.TXT"), "one\r\n");
        putFile(QStringLiteral("Note2.TXT"), "two\r\n");
        BoxAnswers boxes;
        auto program = startProgram();
        NoteWindow *one = noteSlotsOf(*program).existingWindow(1);
        NoteWindow *two = noteSlotsOf(*program).existingWindow(2);
        QVERIFY(QTest::qWaitForWindowExposed(two));
        const QImage padButton = one->deleteButton()->grab().toImage();
        const QRect face = padButton.rect().adjusted(3, 2, -3, -2);
        QVERIFY2(countPixels(padButton, face, isDark) > 15, "the Delete caption is not dark");
        QCOMPARE(countPixels(padButton, face, isWhitish), 0);
        // Below the caption, clear of the border.
        QCOMPARE(QColor(padButton.pixel(3, padButton.height() - 3)), QColor(255, 255, 192));

        const QImage platformButton = two->deleteButton()->grab().toImage();
        QVERIFY2(countPixels(platformButton, face, [](QRgb p) { return isLightness(p, 90); }) > face.width() * face.height() / 2,
                 "note 2's Delete button does not follow the dark scheme");
    }

    // The control window as the screen shows it: its pad, New Pinlet's blue face with a dark
    // caption, Save All and the menu bar in the dark scheme.
    void controlWindow()
    {
        WorkingFolder folder;
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QVERIFY(QTest::qWaitForWindowExposed(program.get()));
        QWidget *innerArea = program->centralWidget();
        const QPoint inner = innerArea->mapToGlobal(QPoint(0, 0));
        const QImage shot = screenshot();
        // Between the two button columns, under the pin: bare pad.
        QCOMPARE(QColor(shot.pixel(inner + twipsRect(1700, 1200, 1, 1).topLeft())), QColor(255, 255, 192));
        QCOMPARE(QColor(shot.pixel(inner + QPoint(113, 80))), QColor(255, 255, 192));

        // New Pinlet stands at (120, 360) twips, 89 x 25 pixels: its face at the corners and
        // beside the caption, the caption inside.
        const QPoint newPinlet = inner + twipsRect(120, 360, 1, 1).topLeft();
        QCOMPARE(QColor(shot.pixel(newPinlet + QPoint(3, 2))), QColor(0, 0, 255));
        QCOMPARE(QColor(shot.pixel(newPinlet + QPoint(85, 22))), QColor(0, 0, 255));
        QCOMPARE(QColor(shot.pixel(newPinlet + QPoint(5, 12))), QColor(0, 0, 255));
        const QRect caption(newPinlet + QPoint(4, 4), QSize(81, 17));
        QVERIFY2(countPixels(shot, caption, isDark) > 15, "the New Pinlet caption is not dark");
        QCOMPARE(countPixels(shot, caption, isWhitish), 0);

        // Save All has no colour of its own: the scheme's dark face with light caption.
        const QImage saveAll = program->button("cmdSavall")->grab().toImage();
        const QRect face = saveAll.rect().adjusted(4, 4, -4, -4);
        QVERIFY(isLightness(saveAll.pixel(5, saveAll.height() / 2), 90));
        QVERIFY2(countPixels(saveAll, face, [](QRgb p) { return QColor(p).lightness() > 180; }) > 15,
                 "Save All does not follow the dark scheme");

        // The menu bar, between the window's top and its pad.
        const QColor menu(shot.pixel(inner.x() + 220, (program->mapToGlobal(QPoint(0, 0)).y() + inner.y()) / 2));
        QVERIFY2(menu.red() < 100 && menu.green() < 100 && menu.blue() < 100,
                 qPrintable("the menu bar does not follow the dark scheme: " + menu.name()));
        QCOMPARE(boxes.unexpected, 0);
        QCOMPARE(end.ends, 0);
    }

    void aboutLabelsKeepTheirColours()
    {
        WorkingFolder folder;
        BoxAnswers boxes;
        auto program = startProgram();
        QVERIFY(clickMenuItem(*program, "mnuHalp", "mnuAbt"));
        QTRY_VERIFY(isShown(QStringLiteral("frmAbt")));
        QWidget *about = topLevel(QStringLiteral("frmAbt"));
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const auto grabLabel = [about](const char *name) {
            return about->findChild<QLabel *>(QLatin1String(name))->grab().toImage();
        };
        const QImage name = grabLabel("Label1");
        QCOMPARE(QColor(name.pixel(name.width() - 3, name.height() - 3)), QColor(255, 255, 192));
        QVERIFY2(countPixels(name, name.rect(), [](QRgb p) { return QColor(p) == QColor(0, 0, 255); }) > 10,
                 "Label1 is not blue");
        const QImage contact = grabLabel("Label3");
        QVERIFY2(countPixels(contact, contact.rect(), [](QRgb p) { return QColor(p) == QColor(128, 0, 0); }) > 10,
                 "Label3 is not dark red");
        QCOMPARE(countPixels(contact, contact.rect(), isWhitish), 0);
        // The window behind the labels: the pad, not the scheme's dark grey.
        QCOMPARE(QColor(onScreen(about).pixel(3, about->height() - 3)), QColor(255, 255, 192));
    }

    // The swatch names in the colour chooser are dark on their pale swatches.
    void chooserSwatchNames()
    {
        WorkingFolder folder;
        BoxAnswers boxes;
        auto program = startProgram();
        QVERIFY(clickButton(*program, "cmdColor"));
        QTRY_VERIFY(isShown(QStringLiteral("frmColor")));
        QWidget *chooser = topLevel(QStringLiteral("frmColor"));
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        for (const char *name : {"Label5", "Label2", "Label3", "Label4", "Label1"}) {
            const QImage swatch = chooser->findChild<QLabel *>(QLatin1String(name))->grab().toImage();
            QVERIFY2(countPixels(swatch, swatch.rect(), isDark) > 20, name);
        }
    }

    // The desktop switching to another scheme while the program runs changes none of it.
    void schemeChangedWhileRunning()
    {
        WorkingFolder folder;
        putFile(QStringLiteral("Note4.TXT"), "HHHH MMMM\r\n");
        BoxAnswers boxes;
        auto program = startProgram();
        QWidget *note = topLevel(QStringLiteral("FrmNote4"));
        QVERIFY(note && note->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(note));
        const QPalette before = QApplication::palette();
        QPalette other = before;
        other.setColor(QPalette::Window, QColor(20, 20, 60));
        other.setColor(QPalette::WindowText, QColor(250, 250, 250));
        other.setColor(QPalette::Base, QColor(10, 10, 10));
        other.setColor(QPalette::Text, QColor(255, 255, 255));
        QApplication::setPalette(other);
        const QRect lines(twipsRect(120, 240, 2775, 300));
        QTRY_VERIFY(countPixels(onScreen(note), lines, isDark) > 30);
        QCOMPARE(countPixels(onScreen(note), lines, isWhitish), 0);
        QCOMPARE(QColor(onScreen(note).pixel(twipsRect(1500, 1600, 1, 1).topLeft())), QColor(255, 255, 192));
        QApplication::setPalette(before);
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

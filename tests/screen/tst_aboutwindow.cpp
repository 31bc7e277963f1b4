// Help > About This Software on a real X display: the About window at its fixed place, the
// name in blue, a second line and the maker's lines in dark red on the pad colour, the
// push-pin, and OK with the keyboard. Asking again while it is open brings the same window to
// the front; OK closes it, and the next one stands at the fixed place again.
#include "tests/support/onscreen.h"

#include <QPointer>
#include <QTest>

using namespace OnScreen;

namespace {

// At 96 DPI a pixel is 15 twips: the inner area (4245, 3735), 3555 x 2910.
const QRect designPlace(283, 249, 237, 194);

enum class Tint { Red, Blue, Drawn };

// How many pixels of the rectangle are mostly red or mostly blue (text is smoothed at its
// edges, so a tint counts, not one exact colour), or anything but the pad colour.
int countPixels(const QImage &image, const QRect &area, Tint tint)
{
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double r = c.redF(), g = c.greenF(), b = c.blueF();
            switch (tint) {
            case Tint::Red:
                found += r - g > 0.2 && r - b > 0.2;
                break;
            case Tint::Blue:
                found += b - r > 0.3 && b - g > 0.3;
                break;
            case Tint::Drawn:
                found += c != QColor(255, 255, 192);
                break;
            }
        }
    }
    return found;
}

// Opens About from the Help menu with the keyboard. Without a window manager the keyboard
// comes back to the control window only when the X server's focus events for the window just
// closed have all arrived, and a late one closes a menu opened meanwhile: as a person whose
// menu closed at once would, the keys are pressed again, three times at the most.
bool openAbout(MainWindow &window)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (!activate(&window))
            return false;
        if (!QTest::qWaitFor([&window] { return QGuiApplication::focusWindow() == window.windowHandle(); })) {
            qWarning("openAbout: the control window never took the keyboard");
            return false;
        }
        if (!press(Qt::Key_H, Qt::AltModifier))
            return false;
        if (QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
            return press(Qt::Key_A);
        qWarning("openAbout: the Help menu did not open (attempt %d)", attempt);
    }
    return false;
}

QWidget *shownAbout()
{
    QWidget *about = topLevel("frmAbt");
    return about && about->isVisible() ? about : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Tint)

class TestAboutWindow final : public QObject
{
    Q_OBJECT

private slots:
    void looks_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<Tint>("tint");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("the name is written in blue") << QRect(8, 32, 169, 33) << Tint::Blue << 41;
        QTest::newRow("the second line is dark red") << QRect(48, 56, 153, 25) << Tint::Red << 11;
        QTest::newRow("the maker's lines are dark red") << QRect(8, 96, 217, 73) << Tint::Red << 41;
        QTest::newRow("the push-pin stands at the top") << QRect(88, 0, 32, 32) << Tint::Drawn << 51;
    }
    void looks()
    {
        QFETCH(QRect, area);
        QFETCH(Tint, tint);
        QFETCH(int, atLeast);
        WorkingFolder folder;
        const auto program = startProgram();
        QVERIFY(openAbout(*program));
        QTRY_VERIFY(shownAbout());
        QWidget *about = shownAbout();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const QImage image = about->grab().toImage();
        QCOMPARE(image.pixelColor(4, 4), QColor(255, 255, 192));
        const int found = countPixels(image, area, tint);
        QVERIFY2(found >= atLeast, qPrintable(QString("%1 pixels").arg(found)));
    }

    void aboutWindow()
    {
        WorkingFolder folder;
        putFile("Note2.TXT", "two\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        const auto program = startProgram();
        MainWindow &window = *program;
        const QStringList notesBefore = shownNotes();
        QCOMPARE(notesBefore, QStringList{"Pinlet Note 2"});

        QVERIFY(openAbout(window));
        QTRY_VERIFY(shownAbout());
        QPointer<QWidget> about = shownAbout();
        QCOMPARE(about->windowTitle(), QString("About This Software"));
        QCOMPARE(about->geometry(), designPlace);
        QTRY_COMPARE(QGuiApplication::focusWindow(), about->windowHandle());
        QCOMPARE(shownNotes(), notesBefore);

        // OK holds the keyboard: Enter closes the window.
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!shownAbout());

        // About twice: one window, brought to the front again.
        QVERIFY(openAbout(window));
        QTRY_VERIFY(shownAbout());
        about = shownAbout();
        QTRY_COMPARE(QGuiApplication::focusWindow(), about->windowHandle());
        QVERIFY(openAbout(window));
        QTRY_COMPARE(QGuiApplication::focusWindow(), about->windowHandle());
        QCOMPARE(countShown("About This Software"), 1);
        QCOMPARE(shownAbout(), about.data());

        // The control window goes on working while About is open: Help opens beside it.
        QVERIFY(clickButton(window, "cmdHelp"));
        QTRY_COMPARE(countShown("Pinlets Help - Contents"), 1);
        QCOMPARE(countShown("About This Software"), 1);

        // Moved elsewhere and closed with a click on OK, the next one starts at the fixed place.
        about->move(40, 40);
        QTRY_COMPARE(about->geometry().topLeft(), QPoint(40, 40));
        QVERIFY(click(about->findChild<QPushButton *>("Command1")));
        QTRY_VERIFY(!shownAbout());
        QCOMPARE(countShown("About This Software"), 0);
        QVERIFY(openAbout(window));
        QTRY_VERIFY(shownAbout());
        QCOMPARE(shownAbout()->geometry(), designPlace);
        QVERIFY(window.isVisible());
        QCOMPARE(end.ends, 0);
        QVERIFY(boxes.seen.isEmpty());
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"

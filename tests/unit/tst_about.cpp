/*
 * Checks the About window in two ways: built on its own, for its design, focus and placeholder
 * contacts, and opened through the control window's mnuAbt item, for how many windows exist and
 * what becomes of a closed one. Methods ending in _data fill a table, and the test of the same
 * name runs once for each row. The lifetime tests find the windows among the application's
 * top-level widgets and flush pending deletions before counting, because a closed window can
 * outlive its disappearance from the screen.
 */
#include "control/mainwindow.h"
#include "desktop/aboutwindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/standinprogram.h"
#include "widgets/twips.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Asks the application for its top-level widgets instead of keeping pointers, so hidden windows
// and closed ones still waiting for deletion are found too. An empty list therefore means that no
// About window exists, which says more than that none is visible.
QList<AboutWindow *> aboutWindows()
{
    QList<AboutWindow *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *about = qobject_cast<AboutWindow *>(window); about && window->objectName() == "frmAbt")
            found << about;
    }
    return found;
}

// The About windows a person would see.
QList<AboutWindow *> shownAboutWindows()
{
    QList<AboutWindow *> shown;
    for (AboutWindow *about : aboutWindows()) {
        if (about->isVisible())
            shown << about;
    }
    return shown;
}

// Qt holds deleteLater() back until control returns to the event loop, which a running test method
// does not do by itself. Sending the DeferredDelete events by hand, with a null receiver to cover
// all objects, destroys the waiting windows at once; without this, aboutWindows() would still
// count a closed one.
void dropClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestAbout final : public QObject
{
    Q_OBJECT

private slots:
    void windowDesign()
    {
        AboutWindow about;
        QCOMPARE(about.objectName(), QString("frmAbt"));
        QCOMPARE(about.windowTitle(), QString("About This Software"));
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags & Qt::Window);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::FramelessWindowHint));
        // Equal minimum and maximum sizes are what stop the user from resizing the window.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        // The inner area stands at the design place; the frame goes around it.
        QCOMPARE(about.geometry(), Twips::toScreenRect(4245, 3735, 3555, 2910));
        QCOMPARE(about.palette().color(QPalette::Window), QColor(255, 255, 192));
        QVERIFY(about.autoFillBackground());
        QVERIFY(!about.windowIcon().isNull());
        QVERIFY(about.isHidden()); // modeless, and shown only when asked
        QVERIFY(!about.isModal());
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QColor>("textColour");   // invalid: the platform's
        QTest::addColumn<QString>("family");      // empty: the platform's default font
        QTest::addColumn<double>("points");
        QTest::newRow("Label1") << "Label1" << "Pinlets v.2.0" << QRect(120, 480, 2535, 495) << QColor(0, 0, 255)
                                << "MS Sans Serif" << 18.0;
        // An empty text leaves the wording open: controls() then asks just for something that is
        // not blank.
        QTest::newRow("Label2") << "Label2" << "" << QRect(720, 840, 2295, 375) << QColor(128, 0, 0)
                                << "Ribbon131 Bd BT" << 15.75;
        QTest::newRow("Label3") << "Label3" << "" << QRect(120, 1440, 3255, 1095) << QColor(128, 0, 0) << "" << 0.0;
        // The invalid colour skips the colour and focus checks for the button, and the empty
        // family compares its font with the application's default, so the 0.0 points is not
        // compared.
        QTest::newRow("Command1") << "Command1" << "OK" << QRect(1320, 2520, 975, 375) << QColor() << "" << 0.0;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        QFETCH(QColor, textColour);
        QFETCH(QString, family);
        QFETCH(double, points);
        AboutWindow about;
        auto *control = about.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), Twips::toScreenRect(twips.x(), twips.y(), twips.width(), twips.height()));
        // The rows hold both labels and a button, so the control is found as a plain QWidget and
        // its text is read through the property system, which serves both classes.
        const QString shown = control->property("text").toString();
        if (!text.isEmpty())
            QCOMPARE(shown, text);
        else
            QVERIFY(!shown.trimmed().isEmpty());
        if (textColour.isValid()) {
            QCOMPARE(control->palette().color(QPalette::WindowText), textColour);
            QCOMPARE(control->palette().color(QPalette::Window), QColor(255, 255, 192));
            QVERIFY(control->autoFillBackground());
            QCOMPARE(control->focusPolicy(), Qt::NoFocus);
        }
        if (family.isEmpty()) {
            // Passing the control asks for the default font of its widget class, which can differ
            // from the general application font.
            QCOMPARE(control->font(), QApplication::font(control));
        } else {
            QCOMPARE(control->font().family(), family);
            QCOMPARE(control->font().pointSizeF(), points);
            QCOMPARE(control->font().weight(), QFont::Normal);
            QVERIFY(!control->font().italic());
        }
    }

    void pushPinPicture()
    {
        AboutWindow about;
        auto *pin = about.findChild<QLabel *>("Image1");
        QVERIFY(pin);
        QCOMPARE(pin->geometry(), Twips::toScreenRect(1320, 0, 480, 480));
        // The picture is checked apart from the geometry, since a label's size does not show how
        // large its pixmap is.
        QCOMPARE(pin->pixmap().size(), QSize(32, 32));
    }

    void makerContactsAreOnlyPlaceholders()
    {
        AboutWindow about;
        const QStringList lines = about.findChild<QLabel *>("Label3")->text().split('\n');
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines.front(), QString("Kestrow Software"));
        const QRegularExpression address(R"(([\w.-]+@)?(www\.)?[\w-]+\.(com|net|org|de|uk|info|biz)\b)");
        int addresses = 0;
        for (const QString &line : lines) {
            QVERIFY2(line.size() <= 30, qPrintable(line)); // short lines
            // A line may hold several addresses, so the loop goes through all matches and counts
            // them in its step expression; captured() returns the whole match, mailbox included.
            for (auto it = address.globalMatch(line); it.hasNext(); ++addresses) {
                const QString found = it.next().captured();
                QVERIFY2(found.endsWith("example.org"), qPrintable(found));
            }
        }
        // Without this count the test would pass on a text in which the pattern found nothing.
        QVERIFY(addresses >= 2); // a web address and a mail address
    }

    void okHoldsTheFocus()
    {
        AboutWindow about;
        QWidget *focusChain = about.findChild<QWidget *>("Label1");
        QStringList order;
        // The focus chain is circular and has no end to test for, so the loop stops after four
        // names.
        for (QWidget *w = focusChain; order.size() < 4; w = w->nextInFocusChain())
            order << w->objectName();
        QCOMPARE(order, (QStringList{"Label1", "Label2", "Label3", "Command1"}));
        about.show();
        // QApplication::focusWidget() is null until a window of the application is active, so the
        // wait has to come before the focus check.
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QCOMPARE(QApplication::focusWidget(), about.findChild<QWidget *>("Command1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!about.isVisible());
    }

    void openAboutKeepsOneWindow()
    {
        StandInProgram program;
        MainWindow &window = program.start();
        QAction *item = window.menuAction("mnuAbt");
        item->trigger();
        QCOMPARE(shownAboutWindows().size(), 1);
        AboutWindow *first = shownAboutWindows().front();
        QVERIFY(QTest::qWaitForWindowActive(first));
        // About must lose the front place first; otherwise the last check could not tell whether
        // the second trigger raised it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        item->trigger();
        // If the second trigger had closed the window and built another, the flush would delete
        // the first one here, and the pointer comparison below would fail.
        dropClosedWindows();
        QCOMPARE(aboutWindows(), QList<AboutWindow *>{first});
        QVERIFY(first->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(first)); // in front again
        QVERIFY(program.prompter.questions.isEmpty() && program.prompter.notices.isEmpty());
        // Opening About twice must leave no file in the program's folder.
        QVERIFY(QDir(program.folder.path()).entryList(QDir::Files).isEmpty());
    }

    void closingDropsTheWindow_data()
    {
        QTest::addColumn<bool>("byOk");
        QTest::newRow("OK") << true;
        QTest::newRow("close box") << false;
    }
    void closingDropsTheWindow()
    {
        QFETCH(bool, byOk);
        WorkingFolder folder;
        MainWindow window;
        window.show();
        window.menuAction("mnuAbt")->trigger();
        // QPointer turns null when its window is destroyed, which a plain pointer could not show.
        // value(0) gives null for an empty list, so a window that did not open fails the next
        // check instead of crashing.
        QPointer<AboutWindow> first = shownAboutWindows().value(0);
        QVERIFY(first);
        // Whatever the user did with the window, the next one starts from the design.
        first->move(10, 10);
        first->findChild<QLabel *>("Label1")->setText("changed");
        if (byOk)
            QTest::mouseClick(first->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        else
            first->close();
        QVERIFY(shownAboutWindows().isEmpty());
        // Up to here the window is hidden but may still exist; the flush carries out the deletion
        // that the next two checks require.
        dropClosedWindows();
        QVERIFY(first.isNull());
        QVERIFY(aboutWindows().isEmpty());

        window.menuAction("mnuAbt")->trigger();
        QCOMPARE(shownAboutWindows().size(), 1);
        AboutWindow *again = shownAboutWindows().front();
        // The move to (10, 10) and the changed label must not carry over, which holds only if a
        // new window is built.
        QCOMPARE(again->geometry(), Twips::toScreenRect(4245, 3735, 3555, 2910));
        QCOMPARE(again->findChild<QLabel *>("Label1")->text(), QString("Pinlets v.2.0"));
    }

    void controlWindowStaysUsable()
    {
        StandInProgram program;
        MainWindow &window = program.start();
        window.menuAction("mnuAbt")->trigger();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window.isEnabled());
        // A command of the control window runs while About is open.
        chooseFromTrayMenu(window, "Hide");
        QVERIFY(window.isHidden());
        // Hiding the control window must neither take About with it nor end the program, which the
        // count of ends confirms.
        QCOMPARE(shownAboutWindows().size(), 1);
        QCOMPARE(program.end.ends, 0);
    }
};

// This main function creates the QApplication that widgets need before they can be built.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"

// The note windows and the colour chooser on a real X server: a window manager's close
// request (its close box, Alt+F4) leaves them on the screen, and the program's own commands
// still close them.
#include "notes/notetextedit.h"
#include "notes/notewindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/onscreen.h"
#include "tests/support/standinprogram.h"
#include "tests/support/x11window.h"
#include "widgets/returnkeyfilter.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace OnScreen;

namespace {

// A window of its own that accepts a close request: sent after the one under test, its
// closing shows that the earlier request has been dealt with, as X delivers them in order.
void sendCloseRequestAndWait(QWidget *window)
{
    QWidget probe;
    probe.setWindowTitle(QStringLiteral("probe"));
    probe.setGeometry(0, 900, 40, 40);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    X11Window::sendCloseRequest(window);
    X11Window::sendCloseRequest(&probe);
    QTRY_VERIFY(!probe.isVisible());
}

} // namespace

class TestCloseRequests final : public QObject
{
    Q_OBJECT

private slots:
    // As the program's start does.
    void initTestCase() { ReturnKeyFilter::installOnApplication(); }

    // After a close request the note is still on the screen with its text, and every command
    // of the program that closes notes still does.
    void noteStaysOnCloseRequest_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("note2");
        QTest::addColumn<int>("ends");
        QTest::newRow("then Save All saves it") << "cmdSavall" << QByteArray("two more\r\n") << 0;
        QTest::newRow("then its Delete deletes it") << "cmdDel" << QByteArray("<missing>") << 0;
        QTest::newRow("then Delete All deletes it") << "cmdDelall" << QByteArray("<missing>") << 0;
        QTest::newRow("then Exit and Yes saves it") << "cmdExit" << QByteArray("two more\r\n") << 1;
    }
    void noteStaysOnCloseRequest()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, note2);
        QFETCH(int, ends);
        StandInProgram program;
        putFile("Note2.TXT", "two\r\n");
        MainWindow &window = program.start();
        NoteWindow *note = noteSlotsOf(window).existingWindow(2);
        QVERIFY(QTest::qWaitForWindowExposed(note));
        QTest::mouseClick(note->textEdit()->viewport(), Qt::LeftButton, {}, QPoint(60, 20));
        QTest::keyClick(note->textEdit(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(note->textEdit(), " more");

        sendCloseRequestAndWait(note);
        QCOMPARE(noteSlotsOf(window).state(2), SlotState::Shown);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("two more"));
        QVERIFY(!note->close()); // nor does the toolkit's own close take it down
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));

        program.prompter.answerNext(Messages::Answer::Yes);
        if (command == "cmdDel")
            QTest::mouseClick(note->deleteButton(), Qt::LeftButton);
        else
            QTest::mouseClick(window.button(command.toLatin1()), Qt::LeftButton);
        QVERIFY(saveAllEnded(window));
        QCOMPARE(noteSlotsOf(window).state(2), SlotState::Closed);
        QCOMPARE(fileBytes("Note2.TXT"), note2);
        QCOMPARE(program.end.ends, ends);
        QVERIFY(program.prompter.unexpected.isEmpty());
    }

    void chooserStaysOnCloseRequest()
    {
        StandInProgram program;
        MainWindow &window = program.start();
        QTest::mouseClick(window.button("cmdColor"), Qt::LeftButton);
        QWidget *chooser = topLevel("frmColor");
        QVERIFY(chooser && chooser->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QTest::mouseClick(colourChooserWindow()->option(1), Qt::LeftButton, {}, QPoint(6, 6));

        sendCloseRequestAndWait(chooser);
        QVERIFY(chooser->isVisible());
        QVERIFY(isShown("frmColor"));
        QCOMPARE(topLevel("frmColor"), chooser);
        QVERIFY(colourChooserWindow()->isSelected(1)); // its pick is still there
        QCOMPARE(window.colorCode(), QString());

        // OK still ends it, and hands back the pick.
        QTest::mouseClick(chooser->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        QTRY_VERIFY(!isShown("frmColor"));
        QCOMPARE(window.colorCode(), QStringLiteral("b"));
    }
};

QTEST_MAIN(TestCloseRequests)
#include "tst_closerequests.moc"

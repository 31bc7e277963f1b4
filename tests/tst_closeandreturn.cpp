// The note windows and the colour chooser on a real X server: a window manager's close
// request leaves them on the screen, and Return presses the push button that has the focus.
#include "control/mainwindow.h"
#include "notes/notetextedit.h"
#include "platform/returnkeyfilter.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/x11window.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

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

QWidget *topLevel(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

// Keys as the keyboard sends them: each to the widget that holds the focus at that moment.
void pressKeys(const QList<Qt::Key> &keys)
{
    for (Qt::Key key : keys) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
}

} // namespace

class TestCloseAndReturn final : public QObject
{
    Q_OBJECT

private slots:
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
        WorkingFolder folder;
        putFile("Note2.TXT", "two\r\n");
        ScriptedPrompter prompter;
        EndRecorder end;
        MainWindow window;
        window.show();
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

        prompter.answerNext(Messages::Answer::Yes);
        if (command == "cmdDel")
            QTest::mouseClick(note->deleteButton(), Qt::LeftButton);
        else
            QTest::mouseClick(window.button(command.toLatin1()), Qt::LeftButton);
        QCOMPARE(noteSlotsOf(window).state(2), SlotState::Closed);
        QCOMPARE(fileBytes("Note2.TXT"), note2);
        QCOMPARE(end.ends, ends);
        QVERIFY(prompter.unexpected.isEmpty());
    }

    void chooserStaysOnCloseRequest()
    {
        WorkingFolder folder;
        ScriptedPrompter prompter;
        MainWindow window;
        window.show();
        QTest::mouseClick(window.button("cmdColor"), Qt::LeftButton);
        QWidget *chooser = topLevel("frmColor");
        QVERIFY(chooser);
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QTest::mouseClick(colourChooserWindow()->option(1), Qt::LeftButton, {}, QPoint(6, 6));

        sendCloseRequestAndWait(chooser);
        QVERIFY(chooser->isVisible());
        QCOMPARE(topLevel("frmColor"), chooser);
        QVERIFY(colourChooserWindow()->isSelected(1)); // its pick is still there
        QCOMPARE(window.colorCode(), QString());

        // OK still ends it, and hands back the pick.
        QTest::mouseClick(chooser->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        QTRY_VERIFY(!topLevel("frmColor"));
        QCOMPARE(window.colorCode(), QStringLiteral("b"));
    }

    // Keys typed into note 3, starting in its text area with the cursor at the end.
    void keysInANote_data()
    {
        QTest::addColumn<QList<Qt::Key>>("keys");
        QTest::addColumn<QString>("text"); // "<closed>" once the note is gone
        QTest::addColumn<QByteArray>("note3");
        QTest::newRow("Tab to Delete, Return deletes the note")
            << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << "<closed>" << QByteArray("<missing>");
        QTest::newRow("Tab to Delete, keypad Enter deletes the note")
            << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Enter} << "<closed>" << QByteArray("<missing>");
        QTest::newRow("Return in the text starts a new line")
            << QList<Qt::Key>{Qt::Key_Return, Qt::Key_X} << "three\r\nx" << QByteArray("three\r\n");
        QTest::newRow("Tab twice is back in the text, where Return is a new line")
            << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << "three\r\n" << QByteArray("three\r\n");
    }

    void keysInANote()
    {
        QFETCH(QList<Qt::Key>, keys);
        QFETCH(QString, text);
        QFETCH(QByteArray, note3);
        WorkingFolder folder;
        putFile("Note3.TXT", "three\r\n");
        ScriptedPrompter prompter;
        MainWindow window;
        window.show();
        NoteWindow *note = noteSlotsOf(window).existingWindow(3);
        QVERIFY(QTest::qWaitForWindowExposed(note));
        // The click a person makes into the note; with no window manager the note takes the
        // keyboard itself.
        QTest::mouseClick(note->textEdit()->viewport(), Qt::LeftButton, {}, QPoint(60, 20));
        note->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(note));
        QCOMPARE(QApplication::focusWidget(), note->textEdit());
        QTest::keyClick(note->textEdit(), Qt::Key_End, Qt::ControlModifier);

        pressKeys(keys);
        // Delete's click comes a moment later, as a pressed button's does.
        if (text == "<closed>")
            QTRY_COMPARE(noteSlotsOf(window).state(3), SlotState::Closed);
        else
            QCOMPARE(note->text(), text);
        QCOMPARE(fileBytes("Note3.TXT"), note3);
        QVERIFY(prompter.notices.isEmpty() && prompter.questions.isEmpty());
    }

    void returnOnTheChoosersOk()
    {
        WorkingFolder folder;
        ScriptedPrompter prompter;
        MainWindow window;
        window.show();
        window.button("cmdColor")->click();
        ColourChooser *chooser = colourChooserWindow();
        QVERIFY(QTest::qWaitForWindowActive(chooser));
        QTest::mouseClick(chooser->option(4), Qt::LeftButton, {}, QPoint(6, 6));
        QCOMPARE(QApplication::focusWidget(), chooser->option(4));
        pressKeys({Qt::Key_Tab});
        QCOMPARE(QApplication::focusWidget(), chooser->findChild<QPushButton *>("Command1"));
        pressKeys({Qt::Key_Return});
        QTRY_VERIFY(!topLevel("frmColor"));
        QCOMPARE(window.colorCode(), QStringLiteral("e"));
    }
};

QTEST_MAIN(TestCloseAndReturn)
#include "tst_closeandreturn.moc"

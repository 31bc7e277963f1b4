// Return presses the push button that has the keyboard, in every window: a note's Delete
// reached with Tab, the colour chooser's OK; in a note's text it still starts a new line.
// Keys go through the window system to whichever window holds the keyboard.
#include "tests/support/controlwindow.h"
#include "tests/support/onscreen.h"

#include <QRadioButton>
#include <QTest>

using namespace OnScreen;

class TestReturnKey final : public QObject
{
    Q_OBJECT

private slots:
    // Keys pressed into note 3, starting in its text with the cursor at the end; Save All
    // then writes what is left of it.
    void keysInANote_data()
    {
        QTest::addColumn<QList<Qt::Key>>("keys");
        QTest::addColumn<QString>("text"); // "<closed>" once the note is gone
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("Tab to Delete, Return deletes the note")
            << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << "<closed>" << QByteArray("<missing>");
        QTest::newRow("Tab to Delete, keypad Enter deletes the note")
            << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Enter} << "<closed>" << QByteArray("<missing>");
        QTest::newRow("Return in the text starts a new line")
            << QList<Qt::Key>{Qt::Key_Return, Qt::Key_X} << "three\r\nx" << QByteArray("three\r\nx\r\n");
        QTest::newRow("Tab twice is back in the text, where Return is a new line")
            << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << "three\r\n" << QByteArray("three\r\n\r\n");
    }
    void keysInANote()
    {
        QFETCH(QList<Qt::Key>, keys);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        WorkingFolder folder;
        putFile("Note2.TXT", "two\r\n");
        putFile("Note3.TXT", "three\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QWidget *note = topLevel("FrmNote3");
        QVERIFY(QTest::qWaitForWindowExposed(note));
        QVERIFY(clickIntoNote(3));
        QCOMPARE(QApplication::focusWidget(), note->findChild<QWidget *>("txtNote3"));

        for (Qt::Key key : keys)
            QVERIFY(press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier));
        // Delete's click comes a moment later, as a pressed button's does.
        if (text == "<closed>") {
            QTRY_VERIFY(!isShown("FrmNote3"));
            QCOMPARE(shownNotes(), QStringList{"Pinlet Note 2"});
        } else {
            QCOMPARE(noteSlotsOf(*program).text(3), text);
            QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 2", "Pinlet Note 3"}));
        }
        // Keys alone write nothing; only Delete removes the file.
        QCOMPARE(fileBytes("Note3.TXT"), text == "<closed>" ? QByteArray("<missing>") : QByteArray("three\r\n"));

        QVERIFY(clickButton(*program, "cmdSavall"));
        QVERIFY(saveAllEnded(*program));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note3.TXT"), saved);
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(end.ends, 0);
    }

    // The colour chooser: pick Orange, Tab to OK, Return. Exit stores the code OK handed back.
    void returnOnTheChoosersOk()
    {
        WorkingFolder folder;
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QVERIFY(clickButton(*program, "cmdColor"));
        QTRY_VERIFY(isShown("frmColor"));
        QWidget *chooser = topLevel("frmColor");
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QVERIFY(activate(chooser));
        auto *orange = chooser->findChild<QRadioButton *>("Option5");
        QVERIFY(click(orange, QPoint(6, 6)));
        QCOMPARE(QApplication::focusWidget(), orange);
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(QApplication::focusWidget(), chooser->findChild<QPushButton *>("Command1"));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!isShown("frmColor"));
        QCOMPARE(program->colorCode(), QStringLiteral("e"));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("<missing>"));

        boxes.answer(Qt::Key_N, Qt::AltModifier);
        QVERIFY(clickButton(*program, "cmdExit"));
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString("Do you want to save all open pinlets ?"));
        QCOMPARE(end.ends, 1);
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("e\r\n")); // OK stored Orange's code
        QCOMPARE(boxes.unexpected, 0);
    }
};

QTEST_MAIN(TestReturnKey)
#include "tst_returnkey.moc"

// Return presses the push button that has the keyboard, in every window: a note's Delete
// reached with Tab, the colour chooser's OK; in a note's text it still starts a new line.
// Keys go through the window system to whichever window holds the keyboard.
#include "tests/support/onscreen.h"

#include <QRadioButton>
#include <QTest>

using namespace OnScreen;

class TestReturnKey final : public QObject
{
    Q_OBJECT

private slots:
    void returnPressesTheFocusedButton()
    {
        WorkingFolder folder;
        putFile("Note2.TXT", "two\r\n");
        putFile("Note3.TXT", "three\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QVERIFY(QTest::qWaitForWindowExposed(topLevel("FrmNote3")));

        // Tab leaves note 3's text for its Delete button; Return presses it.
        QVERIFY(clickIntoNote(3));
        QVERIFY(press(Qt::Key_Tab));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!isShown("FrmNote3"));
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("<missing>"));
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 2"});

        // In the text, Return is a new line.
        QVERIFY(clickIntoNote(2));
        QVERIFY(press(Qt::Key_Return));
        QVERIFY(type("x"));
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 2"});
        QVERIFY(clickButton(*program, "cmdSavall"));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\nx\r\n"));

        // The colour chooser: pick Orange, Tab to OK, Return.
        QVERIFY(clickButton(*program, "cmdColor"));
        QTRY_VERIFY(isShown("frmColor"));
        QWidget *chooser = topLevel("frmColor");
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QVERIFY(activate(chooser));
        QVERIFY(click(chooser->findChild<QRadioButton *>("Option5"), QPoint(6, 6)));
        QVERIFY(press(Qt::Key_Tab));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!isShown("frmColor"));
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

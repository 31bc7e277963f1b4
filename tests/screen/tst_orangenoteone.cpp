// Note 1 deleted and brought back by New while the colour chooser is on the screen: with
// Orange selected there it comes back Orange, otherwise in the pad colour, and once the chooser
// is closed by OK every new window is born in the pad colour again. All by mouse clicks, checked
// in the pixels the note draws.
#include "tests/support/newnote.h"
#include "tests/support/onscreen.h"

#include <QRadioButton>
#include <QTest>

using namespace OnScreen;

class TestOrangeNoteOne final : public QObject
{
    Q_OBJECT

private slots:
    void noteOneComesBack_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("confirmFirst");
        QTest::addColumn<QColor>("reborn");
        QTest::newRow("Orange selected, chooser open") << "Option5" << false << QColor(246, 211, 0);
        QTest::newRow("Orange confirmed, chooser closed") << "Option5" << true << QColor(255, 255, 192);
        QTest::newRow("Green selected, chooser open") << "Option3" << false << QColor(255, 255, 192);
    }
    void noteOneComesBack()
    {
        QFETCH(QString, option);
        QFETCH(bool, confirmFirst);
        QFETCH(QColor, reborn);
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        putFile("Note2.TXT", "two\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QVERIFY(QTest::qWaitForWindowExposed(topLevel("FrmNote1")));

        QVERIFY(clickButton(*program, "cmdColor"));
        QTRY_VERIFY(isShown("frmColor"));
        QWidget *chooser = topLevel("frmColor");
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QVERIFY(click(chooser->findChild<QRadioButton *>(option)));
        if (confirmFirst) {
            QVERIFY(click(chooser->findChild<QPushButton *>("Command1")));
            QTRY_VERIFY(!topLevel("frmColor"));
        }

        QVERIFY(click(topLevel("FrmNote1")->findChild<QPushButton *>("cmdDel")));
        QTRY_VERIFY(!topLevel("FrmNote1"));
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("<missing>"));
        QVERIFY(clickNewFor(*program, 1));
        QWidget *note = topLevel("FrmNote1");
        QCOMPARE(noteColour(1), reborn);
        QCOMPARE(pixel(note, QPoint(149, 114)), reborn);
        // Note 2 was there all along and keeps the colour the pick gave every note.
        const QColor picked = option == "Option5" ? QColor(246, 211, 0) : QColor(204, 255, 204);
        QCOMPARE(noteColour(2), picked);
        QCOMPARE(boxes.unexpected, 0);
        QCOMPARE(end.ends, 0);
    }
};

QTEST_MAIN(TestOrangeNoteOne)
#include "tst_orangenoteone.moc"

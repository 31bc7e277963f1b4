// A note's record of typed text lives only while the note differs from its file: every
// command that makes them equal again drops it, and Exit drops it whatever the answer. Typed
// with key presses, the commands given by mouse clicks and keys, the records folder (in the
// test's own state folder) checked on disk.
#include "tests/support/controlwindow.h"
#include "tests/support/holds.h"
#include "tests/support/onscreen.h"
#include "tests/support/recoveryrecordfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace OnScreen;

namespace {

bool recordGone()
{
    return !QFileInfo::exists(recordName(2));
}

} // namespace

class TestRecordsDropped final : public QObject
{
    Q_OBJECT

private slots:
    // A test's notes folder goes at its end, and the next test's may be given its inode.
    void cleanup() { forgetRecords(); }

    void commandDropsTheRecord_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("note2"); // what Note2.TXT holds afterwards
        QTest::addColumn<bool>("ends");
        QTest::newRow("Save All") << "Save All" << QByteArray("old two typed\r\n") << false;
        QTest::newRow("Restore") << "Restore" << QByteArray("old two\r\n") << false;
        QTest::newRow("Delete All") << "Delete All" << QByteArray("<missing>") << false;
        QTest::newRow("note's Delete") << "note's Delete" << QByteArray("<missing>") << false;
        QTest::newRow("Exit, No") << "Exit, No" << QByteArray("old two\r\n") << true;
        QTest::newRow("Exit, Yes") << "Exit, Yes" << QByteArray("old two typed\r\n") << true;
    }
    void commandDropsTheRecord()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, note2);
        QFETCH(bool, ends);
        WorkingFolder folder;
        putFile("Note2.TXT", "old two\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QWidget *note = topLevel("FrmNote2");
        QVERIFY(note);
        QVERIFY(QTest::qWaitForWindowExposed(note));
        QVERIFY(clickIntoNote(2));
        QVERIFY(type(" typed"));
        QTRY_VERIFY2(QFileInfo(recordName(2)).size() > 0, "typing made no record");

        if (command == "Save All") {
            QVERIFY(clickButton(*program, "cmdSavall"));
            QVERIFY(saveAllEnded(*program));
        } else if (command == "Restore") {
            QVERIFY(clickButton(*program, "cmdRestore"));
        } else if (command == "Delete All") {
            QVERIFY(clickButton(*program, "cmdDelall"));
        } else if (command == "note's Delete") {
            QVERIFY(click(note->findChild<QPushButton *>("cmdDel")));
        } else {
            boxes.answer(command.endsWith("Yes") ? Qt::Key_Y : Qt::Key_N, Qt::AltModifier);
            QVERIFY(clickButton(*program, "cmdExit"));
            QCOMPARE(end.ends, 1);
        }
        QTRY_VERIFY2(recordGone(), "the command left the record");
        QCOMPARE(fileBytes("Note2.TXT"), note2);
        if (!ends) {
            QCOMPARE(end.ends, 0);
            // The record stays gone: no late write brings it back. A record is written at
            // the latest 800 ms after a keystroke, so the check holds for nearly twice that.
            QVERIFY2(holdsFor([&] { return recordGone(); }, 1500), "the record came back");
            boxes.answer(Qt::Key_N, Qt::AltModifier);
            QVERIFY(clickButton(*program, "cmdExit"));
            QCOMPARE(end.ends, 1);
        }
        QCOMPARE(recordFiles(), QStringList());
        QCOMPARE(boxes.unexpected, 0);
        QVERIFY(boxes.allAnswered());
    }
};

QTEST_MAIN(TestRecordsDropped)
#include "tst_recordsdropped.moc"

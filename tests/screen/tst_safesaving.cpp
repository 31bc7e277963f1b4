// No note is lost to a save: New never takes the slot of a saved note, and a note whose file
// cannot be written stays on the screen with a message naming it; Exit asks again before
// losing it.
#include "tests/support/controlwindow.h"
#include "tests/support/newnote.h"
#include "tests/support/onscreen.h"

#include <QFile>
#include <QTest>

using namespace OnScreen;

class TestSafeSaving final : public QObject
{
    Q_OBJECT

private slots:
    void safeSaving()
    {
        WorkingFolder folder;
        putFile("Note1.TXT", "keep me\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        const auto program = startProgram();
        MainWindow &window = *program;

        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("keep me\r\n"));

        QVERIFY(clickNewFor(window, 2));
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 2"});
        QTRY_COMPARE(QGuiApplication::focusWindow(), topLevel("FrmNote2")->windowHandle());
        QVERIFY(type("new one"));
        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("keep me\r\n"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("new one\r\n"));

        // A read-only note file: Save All keeps that note open and says so.
        putFile("Note3.TXT", "locked\r\n");
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions("Note3.TXT", readOnly));
        QVERIFY(clickButton(window, "cmdRestore"));
        QTRY_VERIFY(isShown("FrmNote3"));
        QVERIFY(clickIntoNote(3));
        QVERIFY(type(" edit"));
        boxes.answer(Qt::Key_Return);
        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, QString("Kestrow Software"));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Information);
        QVERIFY2(boxes.seen[0].text.contains("Note3.TXT"), qPrintable(boxes.seen[0].text));
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 3"});
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("locked\r\n"));
        // Its mode stays 444; the "user" flags only repeat the owner's for whoever runs the test.
        const QFile::Permissions forUser = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions("Note3.TXT") & ~forUser, readOnly);
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("keep me\r\n"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("new one\r\n"));

        // Exit answered Yes asks again before losing that note; No keeps the program running.
        boxes.answer(Qt::Key_Y, Qt::AltModifier);
        boxes.answer(Qt::Key_N, Qt::AltModifier);
        QVERIFY(clickButton(window, "cmdExit"));
        QCOMPARE(boxes.seen.size(), 3);
        QCOMPARE(boxes.seen[1].text, QString("Do you want to save all open pinlets ?"));
        QCOMPARE(boxes.seen[2].icon, QMessageBox::Question);
        QCOMPARE(boxes.seen[2].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY2(boxes.seen[2].text.contains("Note3.TXT"), qPrintable(boxes.seen[2].text));
        QCOMPARE(end.ends, 0);
        QVERIFY(window.isVisible());
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 3"});
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("<missing>"));

        boxes.answer(Qt::Key_Y, Qt::AltModifier);
        boxes.answer(Qt::Key_Y, Qt::AltModifier);
        QVERIFY(clickButton(window, "cmdExit"));
        QCOMPARE(boxes.seen.size(), 5);
        QVERIFY2(boxes.seen[4].text.contains("Note3.TXT"), qPrintable(boxes.seen[4].text));
        QCOMPARE(end.ends, 1);
        QCOMPARE(shownTitles(), QStringList());
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("\r\n"));
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("locked\r\n"));
        QCOMPARE(boxes.unexpected, 0);
        QVERIFY(QFile::setPermissions("Note3.TXT", readOnly | QFile::WriteOwner));
    }
};

QTEST_MAIN(TestSafeSaving)
#include "tst_safesaving.moc"

// A whole run as a person makes it with the mouse: a saved note at start, typing, New, Save
// All, Restore, a colour picked and confirmed, Exit answered Yes, and the next start showing
// the same notes in that colour. The files are checked byte for byte after every step.
#include "tests/support/controlwindow.h"
#include "tests/support/newnote.h"
#include "tests/support/onscreen.h"

#include <QDir>
#include <QRadioButton>
#include <QTest>

#include <utility>

using namespace OnScreen;

namespace {

QStringList filesInFolder()
{
    return QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Types at the end of note 2, then clicks Exit, whose question is answered with Alt and a key.
bool typeIntoNoteTwoAndExit(MainWindow &program, BoxAnswers &boxes, const QString &text, Qt::Key answer)
{
    boxes.answer(answer, Qt::AltModifier);
    return clickIntoNote(2) && type(text) && clickButton(program, "cmdExit");
}

// What the first Exit saved; the second, answered No, leaves every byte of it.
const std::pair<const char *, QByteArray> savedByTheFirstExit[] = {
    {"Note12.TXT", "c\r\n"},
    {"Note2.TXT", "two typed again\r\n"},
    {"Note1.TXT", "first\r\nline, \"two\" \r\n"},
};

} // namespace

class TestTypicalRun final : public QObject
{
    Q_OBJECT

private slots:
    void typicalRun()
    {
        WorkingFolder folder;
        putFile("Note2.TXT", "two\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 2"});

        QVERIFY(clickIntoNote(2));
        QVERIFY(type(" typed"));
        QVERIFY(clickNewFor(*program, 1));
        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 1", "Pinlet Note 2"}));
        QCOMPARE(noteColour(1), QColor(255, 255, 192));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("<missing>"));

        QVERIFY(clickIntoNote(1));
        QVERIFY(type("first\nline, \"two\" "));
        QVERIFY(clickButton(*program, "cmdSavall"));
        QVERIFY(saveAllEnded(*program));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("first\r\nline, \"two\" \r\n"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two typed\r\n"));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("<missing>"));
        QCOMPARE(filesInFolder(), (QStringList{"Note1.TXT", "Note2.TXT"}));

        QVERIFY(clickButton(*program, "cmdRestore"));
        QTRY_COMPARE(shownNotes(), (QStringList{"Pinlet Note 1", "Pinlet Note 2"}));

        QVERIFY(clickButton(*program, "cmdColor"));
        QTRY_VERIFY(isShown("frmColor"));
        QWidget *chooser = topLevel("frmColor");
        QCOMPARE(chooser->windowTitle(), QString("Choose Color"));
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QCOMPARE(noteColour(2), QColor(255, 255, 192)); // the chooser picks nothing when it opens
        QVERIFY(click(chooser->findChild<QRadioButton *>("Option3")));
        QCOMPARE(noteColour(1), QColor(204, 255, 204));
        QCOMPARE(noteColour(2), QColor(204, 255, 204));
        QVERIFY(click(chooser->findChild<QPushButton *>("Command1")));
        QTRY_VERIFY(!isShown("frmColor"));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("<missing>"));

        QVERIFY(typeIntoNoteTwoAndExit(*program, boxes, " again", Qt::Key_Y));
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, QString("Kestrow Software"));
        QCOMPARE(boxes.seen[0].text, QString("Do you want to save all open pinlets ?"));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Question);
        QCOMPARE(boxes.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(end.ends, 1);
        QCOMPARE(shownTitles(), QStringList());
        for (const auto &[name, bytes] : savedByTheFirstExit)
            QCOMPARE(fileBytes(name), bytes);
        program.reset();

        // The next start.
        program = startProgram();
        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 1", "Pinlet Note 2"}));
        QVERIFY(QTest::qWaitForWindowExposed(topLevel("FrmNote1")));
        QCOMPARE(noteColour(1), QColor(204, 255, 204));
        QVERIFY(typeIntoNoteTwoAndExit(*program, boxes, " lost", Qt::Key_N));
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen[1].text, QString("Do you want to save all open pinlets ?"));
        QCOMPARE(end.ends, 2);
        for (const auto &[name, bytes] : savedByTheFirstExit)
            QCOMPARE(fileBytes(name), bytes);
        QCOMPARE(boxes.unexpected, 0);
        QVERIFY(boxes.allAnswered());
    }
};

QTEST_MAIN(TestTypicalRun)
#include "tst_typicalrun.moc"

// Another program (a sync client pulling another computer's saves) changes the notes folder
// while Pinlets runs: the notes on the screen follow what was not typed into here, a note being
// typed into keeps its typing and its save keeps both texts, conflict copies open as notes, and
// the colour follows the colour file.
#include "tests/support/controlwindow.h"
#include "tests/support/onscreen.h"
#include "tests/support/notefiles.h"
#include "tests/support/recoveryrecordfiles.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTest>

#include <cstdio>

using namespace OnScreen;

namespace {

// The other program's three ways of changing a file.
void writeInPlace(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// As Syncthing does: the whole file under a temporary name, then renamed over the note.
void replaceByRename(const QString &name, const QByteArray &bytes)
{
    const QString temporary = QStringLiteral(".syncthing.%1.tmp").arg(name);
    writeInPlace(temporary, bytes);
    QCOMPARE(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(name).constData()), 0);
}

void removeFile(const QString &name)
{
    QVERIFY(QFile::remove(name));
}

QString noteText(MainWindow &window, int slot)
{
    const NoteWindow *note = noteSlotsOf(window).existingWindow(slot);
    return note ? note->text() : QStringLiteral("<no window>");
}

QString note(int slot)
{
    return QStringLiteral("FrmNote%1").arg(slot);
}

QStringList filesInFolder()
{
    return QDir(QStringLiteral(".")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

const QColor yellow(255, 255, 204);
const QColor blue(153, 255, 255);
const QColor green(204, 255, 204);

} // namespace

class TestOutsideChanges final : public QObject
{
    Q_OBJECT

private slots:
    // A note nobody typed into shows each new text its file gets, however it is written, and a
    // file that appears for a note not on the screen opens that note in the theme's colour.
    void notesFollowTheirFiles_data()
    {
        QTest::addColumn<bool>("byRename");
        QTest::newRow("written in place") << false;
        QTest::newRow("replaced by rename") << true;
    }
    void notesFollowTheirFiles()
    {
        QFETCH(bool, byRename);
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        putFile("Note4.TXT", "\r\n");
        putFile("Note12.TXT", "c\r\n");
        ScriptedPrompter prompter;
        const auto program = startProgram();
        MainWindow &window = *program;
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 1"});
        const auto change = byRename ? replaceByRename : writeInPlace;

        change("Note1.TXT", "one, from the laptop\r\n");
        QTRY_COMPARE(noteText(window, 1), QString("one, from the laptop"));
        // Once more: a file replaced by rename is watched afresh, and so is one written in place.
        writeInPlace("Note1.TXT", "one, in place\r\n");
        QTRY_COMPARE(noteText(window, 1), QString("one, in place"));
        change("Note1.TXT", "one, third\r\n");
        QTRY_COMPARE(noteText(window, 1), QString("one, third"));

        change("Note3.TXT", "three arrives\r\n");
        QTRY_VERIFY(isShown(note(3)));
        QCOMPARE(noteText(window, 3), QString("three arrives"));
        QVERIFY(QTest::qWaitForWindowExposed(topLevel(note(3))));
        QTRY_COMPARE(noteColour(3), green);
        change("Note4.TXT", "four gets a text\r\n");
        QTRY_VERIFY(isShown(note(4)));
        QCOMPARE(noteText(window, 4), QString("four gets a text"));
        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 1", "Pinlet Note 3", "Pinlet Note 4"}));

        // Save All writes back what the files hold, nothing older.
        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one, third\r\n"));
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("three arrives\r\n"));
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("four gets a text\r\n"));
        QCOMPARE(prompter.notices, QStringList());
    }

    // A note whose file goes closes, and no save brings the file back; a note being typed into
    // stays, with the typing.
    void removedFileClosesItsNote()
    {
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        putFile("Note2.TXT", "two\r\n");
        putFile("Note3.TXT", "three\r\n");
        ScriptedPrompter prompter;
        const auto program = startProgram();
        MainWindow &window = *program;
        QVERIFY(clickIntoNote(3));
        QVERIFY(type(" typed"));

        removeFile("Note3.TXT");
        removeFile("Note1.TXT");
        QTRY_VERIFY(!isShown(note(1)));
        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 2", "Pinlet Note 3"}));
        QCOMPARE(noteText(window, 3), QString("three typed"));

        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("<missing>"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
        // Nothing of the other side's is lost by writing the typing into a file it removed.
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("three typed\r\n"));
        QCOMPARE(prompter.notices, QStringList());
    }

    // The typing is never changed under the cursor; Save All then keeps both texts, the other
    // one in the first free note, and says which note holds which.
    void editedNoteKeepsBothTexts_data()
    {
        QTest::addColumn<bool>("byRename");
        QTest::newRow("written in place") << false;
        QTest::newRow("replaced by rename") << true;
    }
    void editedNoteKeepsBothTexts()
    {
        QFETCH(bool, byRename);
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        putFile("Note2.TXT", "two\r\n");
        putFile("Note3.TXT", "three\r\n");
        putFile("Note4.TXT", "\r\n");
        ScriptedPrompter prompter;
        const auto program = startProgram();
        MainWindow &window = *program;
        const auto change = byRename ? replaceByRename : writeInPlace;
        QVERIFY(clickIntoNote(2));
        QVERIFY(type(" mine"));

        change("Note2.TXT", "two, theirs\r\n");
        // Note 1 changed after note 2's file: once it shows its new text, note 2's was seen too.
        change("Note1.TXT", "one, later\r\n");
        QTRY_COMPARE(noteText(window, 1), QString("one, later"));
        QCOMPARE(noteText(window, 2), QString("two mine"));
        // A note that comes meanwhile leaves the keyboard where the typing is.
        writeInPlace("Note5.TXT", "five\r\n");
        QTRY_VERIFY(isShown(note(5)));
        QVERIFY(QTest::qWaitForWindowExposed(topLevel(note(5))));
        QTRY_COMPARE(QGuiApplication::focusWindow(), topLevel(note(2))->windowHandle());
        QVERIFY(type(" more"));
        QCOMPARE(noteText(window, 2), QString("two mine more"));
        QCOMPARE(noteText(window, 5), QString("five"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two, theirs\r\n"));

        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two mine more\r\n"));
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("two, theirs\r\n"));
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one, later\r\n"));
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("three\r\n"));
        QCOMPARE(fileBytes("Note5.TXT"), QByteArray("five\r\n"));
        QCOMPARE(prompter.notices,
                 QStringList{"Someone else saved these Pinlets while you were editing them here. Both texts are "
                             "kept:\n\nPinlet 2 (Note2.TXT) holds the text typed here; the other text, saved in "
                             "Note2.TXT meanwhile, is now Pinlet 4 (Note4.TXT)."});

        // The program's own saves open nothing: a later outside change shows the folder was looked at.
        writeInPlace("Note6.TXT", "six\r\n");
        QTRY_VERIFY(isShown(note(6)));
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 6"});
    }

    // Exit answered Yes keeps both texts too, and says so before the program ends.
    void exitKeepsBothTexts()
    {
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        ScriptedPrompter prompter;
        EndRecorder end;
        const auto program = startProgram();
        MainWindow &window = *program;
        QVERIFY(clickIntoNote(1));
        QVERIFY(type(" mine"));
        writeInPlace("Note1.TXT", "one, theirs\r\n");
        writeInPlace("Note5.TXT", "five\r\n");
        QTRY_VERIFY(isShown(note(5)));

        prompter.answerNext(Messages::Answer::Yes);
        QVERIFY(clickButton(window, "cmdExit"));
        QCOMPARE(end.ends, 1);
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one mine\r\n"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("one, theirs\r\n"));
        QCOMPARE(fileBytes("Note5.TXT"), QByteArray("five\r\n"));
        QCOMPARE(prompter.questions, QStringList{"Do you want to save all open pinlets ?"});
        QCOMPARE(prompter.notices,
                 QStringList{"Someone else saved these Pinlets while you were editing them here. Both texts are "
                             "kept:\n\nPinlet 1 (Note1.TXT) holds the text typed here; the other text, saved in "
                             "Note1.TXT meanwhile, is now Pinlet 2 (Note2.TXT)."});
        QCOMPARE(prompter.unexpected, QStringList());
    }

    // With every note taken, the other text stays in its file, the typing stays on the screen
    // unsaved, and the message says why; a conflict copy that finds no free note is named once
    // and opens when a note is freed.
    void noFreeNote()
    {
        WorkingFolder folder;
        for (int slot = 1; slot <= 10; ++slot)
            putFile(QStringLiteral("Note%1.TXT").arg(slot), QStringLiteral("note %1\r\n").arg(slot).toLatin1());
        ScriptedPrompter prompter;
        const auto program = startProgram();
        MainWindow &window = *program;
        QCOMPARE(shownNotes().size(), 10);
        QVERIFY(clickIntoNote(4));
        QVERIFY(type(" mine"));

        writeInPlace("Note4.TXT", "note 4, theirs\r\n");
        writeInPlace("Note1.TXT", "note 1, later\r\n");
        QTRY_COMPARE(noteText(window, 1), QString("note 1, later"));

        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QTRY_COMPARE(shownNotes(), QStringList{"Pinlet Note 4"});
        QCOMPARE(noteText(window, 4), QString("note 4 mine"));
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("note 4, theirs\r\n"));
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("note 1, later\r\n"));
        QCOMPARE(fileBytes("Note10.TXT"), QByteArray("note 10\r\n"));
        QCOMPARE(prompter.notices,
                 QStringList{"These Pinlets could not be saved and are still open:\n\nPinlet 4 (Note4.TXT): someone "
                             "else saved another text in the file meanwhile, and no Pinlet is free to keep that "
                             "text, so it is not written over"});

        const QString copy = QStringLiteral("Note7.sync-conflict-20240131-142501-ABCDEF7.TXT");
        writeInPlace(copy, "seven, from the desktop\r\n");
        QTRY_COMPARE(prompter.notices.size(), 2);
        QCOMPARE(prompter.notices[1],
                 QString("Note7.sync-conflict-20240131-142501-ABCDEF7.TXT is a copy of a Pinlet that a sync "
                         "program made when the note was changed on two computers at once. No Pinlet is free to "
                         "show it, so it stays in the notes folder; it opens as a Pinlet once one is free."));
        // Told once: a later change in the folder says nothing more of it.
        writeInPlace("Note2.TXT", "note 2, later\r\n");
        QTRY_VERIFY(isShown(note(2)));
        QCOMPARE(prompter.notices.size(), 2);
        QCOMPARE(fileBytes(copy), QByteArray("seven, from the desktop\r\n"));

        // Deleting note 2 frees its file: the copy opens there.
        QVERIFY(click(static_cast<NoteWindow *>(topLevel(note(2)))->deleteButton()));
        QTRY_COMPARE(noteText(window, 2), QString("seven, from the desktop"));
        QVERIFY(isShown(note(2)));
        QCOMPARE(fileBytes(copy), QByteArray("seven, from the desktop\r\n"));
        QCOMPARE(prompter.notices.size(), 2);
    }

    // Conflict copies left while the program was not running open at the start; one that comes
    // while it runs opens too. Each goes once its note is saved; one that a note file already
    // holds goes at once; sync programs' temporary files are left alone.
    void conflictCopiesOpenAsNotes()
    {
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        putFile("Note2.TXT", "two\r\n");
        putFile("Note12.TXT", "b\r\n");
        const QString syncthing = QStringLiteral("Note2.sync-conflict-20240131-142501-ABCDEF7.TXT");
        const QString same = QStringLiteral("Note1 (conflicted copy 2024-01-31 142501).TXT");
        putFile(syncthing, "two, from the desktop\r\n");
        putFile(same, "one\r\n");
        putFile(".syncthing.Note1.TXT.tmp", "half a not");
        putFile("~syncthing~Note3.TXT.tmp", "half another");
        ScriptedPrompter prompter;
        const auto program = startProgram();
        MainWindow &window = *program;

        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 1", "Pinlet Note 2", "Pinlet Note 3"}));
        QCOMPARE(noteText(window, 3), QString("two, from the desktop"));
        QVERIFY(QTest::qWaitForWindowExposed(topLevel(note(3))));
        QTRY_COMPARE(noteColour(3), blue);
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("<missing>"));
        QCOMPARE(fileBytes(syncthing), QByteArray("two, from the desktop\r\n"));
        QCOMPARE(fileBytes(same), QByteArray("<missing>"));
        // Its text is unsaved typing: kept through a crash as any typing is.
        QTRY_COMPARE(fileBytes(recordName(3)), recordBytes(3, "nothing", "two, from the desktop\r\n"));

        const QString dropbox = QStringLiteral("Note1 (Ann's conflicted copy 2024-01-31).TXT");
        writeInPlace(dropbox, "one, from Ann\r\n");
        QTRY_VERIFY(isShown(note(4)));
        QCOMPARE(noteText(window, 4), QString("one, from Ann"));
        QTRY_COMPARE(noteColour(4), blue);

        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("two, from the desktop\r\n"));
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("one, from Ann\r\n"));
        QCOMPARE(filesInFolder(), (QStringList{".syncthing.Note1.TXT.tmp", "Note1.TXT", "Note12.TXT", "Note2.TXT",
                                               "Note3.TXT", "Note4.TXT", "~syncthing~Note3.TXT.tmp"}));
        QCOMPARE(fileBytes(".syncthing.Note1.TXT.tmp"), QByteArray("half a not"));
        QCOMPARE(prompter.notices, QStringList());
        QVERIFY(!isShown(note(5)));
    }

    // The colour file changed elsewhere recolours the notes, unless a colour was chosen here
    // since the colour file last held the one in force.
    void colourFollowsTheColourFile()
    {
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        putFile("Note12.TXT", "a\r\n");
        ScriptedPrompter prompter;
        const auto program = startProgram();
        MainWindow &window = *program;
        QVERIFY(QTest::qWaitForWindowExposed(topLevel(note(1))));
        QCOMPARE(noteColour(1), yellow);

        replaceByRename("Note12.TXT", "b\r\n");
        QTRY_COMPARE(noteColour(1), blue);
        QCOMPARE(window.colorCode(), QString("b"));

        QVERIFY(clickButton(window, "cmdColor"));
        QTRY_VERIFY(isShown("frmColor"));
        QWidget *chooser = topLevel("frmColor");
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QVERIFY(click(chooser->findChild<QRadioButton *>("Option3")));
        QVERIFY(click(chooser->findChild<QPushButton *>("Command1")));
        QTRY_VERIFY(!isShown("frmColor"));
        QCOMPARE(noteColour(1), green);

        replaceByRename("Note12.TXT", "e\r\n");
        writeInPlace("Note1.TXT", "one, later\r\n");
        QTRY_COMPARE(noteText(window, 1), QString("one, later"));
        QCOMPARE(noteColour(1), green);
        QCOMPARE(window.colorCode(), QString("c"));
        QCOMPARE(prompter.notices, QStringList());
    }
};

QTEST_MAIN(TestOutsideChanges)
#include "tst_outsidechanges.moc"

#include "control/mainwindow.h"
#include "control/notecommands.h"
#include "notes/notefile.h"
#include "notes/notetextedit.h"
#include "tests/support/controlwindow.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/keyboard.h"
#include "tests/support/notefiles.h"
#include "tests/support/standinprogram.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <cerrno>

namespace {
const QString unusedOpen = QStringLiteral("You have an unused Pinlet already opened");
const QString allInUse = QStringLiteral("You can not have more than 10 Pinlets open at one time");

// Puts the ten slots into the states a string of ten letters names, one per slot:
// T shown with a text, B shown holding one blank, E shown and empty, H hidden, C closed,
// F closed while its file holds a saved note, S shown and empty while its file holds a note,
// G hidden while its file holds a note, D closed with a folder in its file's place, Z closed
// with an empty file, L closed with a file of CR LF alone.
void arrange(NoteSlots &notes, const QString &states)
{
    // Slots count from 1 and letters from 0, so slot 4 takes the letter at index 3. A file is put
    // in place before its slot is closed, shown or left hidden.
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        const QChar state = states.at(slot - 1);
        const QString file = NoteFile::noteFileName(slot);
        if (state == 'F' || state == 'S' || state == 'G')
            putFile(file, "saved\r\n");
        if (state == 'D')
            QVERIFY(QDir().mkdir(file));
        if (state == 'Z' || state == 'L')
            putFile(file, state == 'Z' ? QByteArray() : QByteArray("\r\n"));
        if (state == 'G') {
            notes.window(slot);
            continue;
        }
        if (state == 'C' || state == 'F' || state == 'D' || state == 'Z' || state == 'L') {
            notes.closeSlot(slot);
            continue;
        }
        // H changes nothing and relies on a freshly opened window having its slots hidden. In
        // saveAll() slot 3 is closed beforehand, so an H there leaves it closed.
        if (state == 'H')
            continue;
        // T in slot 4 gives "note 4", the text that saveAll() later looks for in the file. E and S
        // both end with an empty text; they differ only in the file put down above.
        notes.window(slot)->setText(state == 'T' ? QStringLiteral("note %1").arg(slot)
                                    : state == 'B' ? QStringLiteral(" ") : QString());
        notes.show(slot);
    }
}

// Gives one letter per slot, but only C, H, E or T, so a string given to arrange() need not come
// back the same: F, D, Z and L read as C, G as H, S as E, and B as T because a blank is not empty.
QString states(NoteSlots &notes)
{
    QString letters;
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        switch (notes.state(slot)) {
        case SlotState::Closed: letters += 'C'; break;
        case SlotState::Hidden: letters += 'H'; break;
        // Only a shown slot is asked for its text, so the window is sure to exist here.
        case SlotState::Shown: letters += notes.existingWindow(slot)->text().isEmpty() ? 'E' : 'T'; break;
        }
    }
    return letters;
}
} // namespace

class TestNoteCommands final : public QObject
{
    Q_OBJECT

private slots:
    void newNote_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message"); // empty for none
        QTest::newRow("fresh start opens note 1") << "HHHHHHHHHH" << "EHHHHHHHHH" << "";
        QTest::newRow("note 1 still empty") << "EHHHHHHHHH" << "EHHHHHHHHH" << unusedOpen;
        QTest::newRow("note 1 in use opens 2") << "THHHHHHHHH" << "TEHHHHHHHH" << "";
        // The search goes from slot 1 upwards. Slots 1 and 2 are in use, and slot 3 is shown and
        // empty, which ends it with the notice before slot 4 is tried.
        QTest::newRow("first empty one decides, 4 stays hidden") << "TTEHHHHHHH" << "TTEHHHHHHH" << unusedOpen;
        QTest::newRow("a blank is in use") << "BHHHHHHHHH" << "TEHHHHHHHH" << "";
        QTest::newRow("all ten in use") << "TTTTTTTTTT" << "TTTTTTTTTT" << allInUse;
        QTest::newRow("closed slot is created and shown") << "TTCTHHHHHH" << "TTETHHHHHH" << "";
        // Slots 1 and 2 are closed, but their files hold notes, so New goes on to slot 3. The
        // slots passed over do not stay closed: they come out hidden.
        QTest::newRow("after Save All, a saved note's slot is passed over") << "FFCCCCCCCC" << "HHECCCCCCC" << "";
        QTest::newRow("an emptied note is the unused one though its file holds a note")
            << "STHHHHHHHH" << "ETHHHHHHHH" << unusedOpen;
        QTest::newRow("a hidden slot whose file holds a note is passed over") << "GTHHHHHHHH" << "HTEHHHHHHH" << "";
        QTest::newRow("a file that cannot be read is not free") << "DCHHHHHHHH" << "HEHHHHHHHH" << "";
        QTest::newRow("an empty file is free") << "ZHHHHHHHHH" << "EHHHHHHHHH" << "";
        QTest::newRow("a file of CR LF alone is free") << "LHHHHHHHHH" << "EHHHHHHHHH" << "";
        // No note is on screen, yet New has nowhere to go without covering a saved note, so the
        // notice is the one for ten notes in use.
        QTest::newRow("every free slot holds a saved note") << "FFFFFFFFFF" << "HHHHHHHHHH" << allInUse;
    }
    void newNote()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, message);
        StandInProgram program;
        MainWindow &window = program.open();
        arrange(noteSlotsOf(window), before);
        // The bytes are taken after arrange() and before New. A file that is not there reads as
        // "<missing>", so one that New created would show up as well as one it changed.
        QMap<QString, QByteArray> files;
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            files[NoteFile::noteFileName(slot)] = fileBytes(NoteFile::noteFileName(slot));
        window.stik();
        QCOMPARE(states(noteSlotsOf(window)), after);
        // The whole list is compared, so a second notice would fail the row too.
        QCOMPARE(program.prompter.notices, message.isEmpty() ? QStringList() : QStringList{message});
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QCOMPARE(fileBytes(it.key()), it.value()); // New writes no file
    }

    // Save All closes the slots, so New has to create note 1 again. The colour expected is the one
    // that notes have in restoreWithNoThemeKeepsThePadColour(), where there is no Note12.TXT, so
    // the "b" in that file does not reach a new note.
    void newAfterSaveAllShowsThePadColour()
    {
        StandInProgram program;
        putFile("Note12.TXT", "b\r\n");
        MainWindow &window = program.open();
        window.keep();
        QVERIFY(saveAllEnded(window));
        window.stik();
        QCOMPARE(noteSlotsOf(window).state(1), SlotState::Shown);
        QCOMPARE(noteSlotsOf(window).window(1)->backColour(), QColor(255, 255, 192));
    }

    void saveAll_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("written"); // files that must hold their note's text
        QTest::newRow("notes 2 and 5 shown") << "HTHHTHHHHH" << QStringList{"Note2.TXT", "Note5.TXT"};
        QTest::newRow("nothing shown writes nothing") << "HHHCCHHHHH" << QStringList{};
        QTest::newRow("all ten") << "TTTTTTTTTT"
                                 << QStringList{"Note1.TXT", "Note2.TXT", "Note3.TXT", "Note4.TXT", "Note5.TXT",
                                                "Note6.TXT", "Note7.TXT", "Note8.TXT", "Note9.TXT", "Note10.TXT"};
    }
    void saveAll()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, written);
        StandInProgram program;
        // Note 3's file holds a text the program read at its start and then put away: no
        // window shows it, and the folder's watch has nothing new to bring in from it.
        putFile("Note3.TXT", "untouched\r\n");
        MainWindow &window = program.open();
        noteSlotsOf(window).closeSlot(3);
        // With H in slot 3 the slot stays closed and its file must survive. In the row with all
        // ten shown, arrange() gets a window for it again and Save All writes over the file.
        arrange(noteSlotsOf(window), before);
        window.keep();
        QVERIFY(saveAllEnded(window));
        // Hidden slots are closed along with the shown ones, though nothing is written for them.
        QCOMPARE(states(noteSlotsOf(window)), QString("CCCCCCCCCC"));
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            const QString name = NoteFile::noteFileName(slot);
            // The written list is asked before slot 3 is singled out, because in the row with all
            // ten notes Note3.TXT holds "note 3" and no longer "untouched".
            if (written.contains(name))
                QCOMPARE(fileBytes(name), QByteArray("note ") + QByteArray::number(slot) + "\r\n");
            else if (slot == 3)
                QCOMPARE(fileBytes(name), QByteArray("untouched\r\n"));
            else
                QCOMPARE(fileBytes(name), QByteArray("<missing>"));
        }
        QVERIFY(!QFile::exists("Note12.TXT"));
        QVERIFY(program.prompter.notices.isEmpty());
        // A second Save All finds every slot closed and changes nothing.
        const QByteArray second = fileBytes("Note2.TXT");
        window.keep();
        QVERIFY(saveAllEnded(window));
        QCOMPARE(fileBytes("Note2.TXT"), second);
    }

    void saveAllWithAnEmptyNoteWritesCrLf()
    {
        StandInProgram program;
        MainWindow &window = program.open();
        arrange(noteSlotsOf(window), "EHHHHHHHHH");
        window.keep();
        QVERIFY(saveAllEnded(window));
        // A shown note is saved even when it is empty. Its file then holds CR LF alone, which
        // Restore takes for no text, so the note comes back hidden.
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("\r\n"));
        window.appear();
        QCOMPARE(noteSlotsOf(window).state(1), SlotState::Hidden);
    }

    void saveAllKeepsANoteThatCannotBeSaved()
    {
        WorkingFolder folder;
        ScriptedPrompter prompter;
        putFile("Note2.TXT", "old\r\n");
        QFile::setPermissions("Note2.TXT", QFile::ReadOwner | QFile::ReadGroup);
        MainWindow window;
        arrange(noteSlotsOf(window), "TTTHHHHHHH");
        window.keep();
        QVERIFY(saveAllEnded(window));
        // One refusal does not stop the others: slot 3 comes after the failed slot 2 and is still
        // saved and closed. Slot 2 stays shown, so its text is not lost.
        QCOMPARE(states(noteSlotsOf(window)), QString("CTCCCCCCCC"));
        QCOMPARE(noteSlotsOf(window).text(2), QString("note 2"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("old\r\n"));
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("note 1\r\n"));
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("note 3\r\n"));
        QCOMPARE(prompter.notices.size(), 1);
        QVERIFY(prompter.notices[0].contains("Note2.TXT"));
        QVERIFY(prompter.notices[0].contains("read-only"));
        QVERIFY(!prompter.notices[0].contains("Note1.TXT"));
    }

    // What the Save All and Exit messages say for each reason a write did not happen.
    void reasonText_data()
    {
        // The error number matters only for F::System, where the words are the system's own for
        // that errno. The other rows carry 0, since the kind of failure is the whole reason.
        QTest::addColumn<TextFile::WriteFailure>("failure");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("words");
        using F = TextFile::WriteFailure;
        QTest::newRow("full disk") << F::System << ENOSPC << "No space left on device";
        QTest::newRow("I/O error") << F::System << EIO << "Input/output error";
        QTest::newRow("read-only file") << F::ReadOnly << 0 << "the file is read-only";
        QTest::newRow("not a regular file")
            << F::NotRegularFile << 0 << "it is not a plain file (a folder, device or pipe has its name)";
        QTest::newRow("cannot be read") << F::Unreadable << 0 << "the file cannot be read, so it is not written over";
        QTest::newRow("too large") << F::TooLarge << 0 << "the file is larger than 16 MB, so it is not written over";
    }
    void reasonText()
    {
        QFETCH(TextFile::WriteFailure, failure);
        QFETCH(int, error);
        QFETCH(QString, words);
        QCOMPARE(NoteCommands::reasonText({failure, error}), words);
    }

    // A write the system cuts short (a file size limit of 4,096 bytes stands in for a full
    // disk) keeps the note open and the old file whole, and the message gives the system's reason.
    void saveAllReportsAShortWrite()
    {
        WorkingFolder folder;
        ScriptedPrompter prompter;
        putFile("Note2.TXT", "old\r\n");
        MainWindow window;
        // 10,000 letters and CR LF make 10,002 bytes, past the limit of 4,096, while "four" needs
        // only 6 and is saved under the same limit.
        const QString longText(10000, QLatin1Char('x'));
        noteSlotsOf(window).window(2)->setText(longText);
        noteSlotsOf(window).show(2);
        noteSlotsOf(window).window(4)->setText("four");
        noteSlotsOf(window).show(4);
        {
            // The limit has a block of its own so that it ends before the checks. The wait for
            // Save All belongs inside, because a write that came after the block would no longer
            // be cut short.
            FileSizeLimit limit(4096);
            window.keep();
            QVERIFY(saveAllEnded(window));
        }
        QCOMPARE(states(noteSlotsOf(window)), QString("CTCCCCCCCC"));
        QCOMPARE(noteSlotsOf(window).text(2), longText);
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("old\r\n"));
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("four\r\n"));
        QCOMPARE(prompter.notices,
                 QStringList{"These Pinlets could not be saved and are still open:\n\nPinlet 2 (Note2.TXT): File too large"});
        // Hidden files are listed too, so a temporary file left over from the failed write would
        // be found even if its name began with a dot.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), (QStringList{"Note2.TXT", "Note4.TXT"}));
    }

    void restoreReadsTheFilesAndTheThemeInForce()
    {
        StandInProgram program;
        putFile("Note12.TXT", "a\r\n");
        MainWindow &window = program.open();
        arrange(noteSlotsOf(window), "TTHHHHHHHH");
        window.keep();
        QVERIFY(saveAllEnded(window));
        putFile("Note12.TXT", "c\r\n"); // changed under the running program
        window.stik();                  // note 3 opens in the pad colour
        typeText(noteSlotsOf(window).window(3)->textEdit(), "never saved");
        noteSlotsOf(window).window(1)->setText("edited after saving");
        window.appear();
        // Notes 1 and 2 come back from their files, and the edit to note 1 is dropped. Note 3 was
        // shown with typed text but has no file, so it stays shown and loses that text.
        QCOMPARE(states(noteSlotsOf(window)), QString("TTEHHHHHHH"));
        QCOMPARE(noteSlotsOf(window).text(1), QString("note 1"));
        // All ten windows exist after Restore, hidden ones included, and have the colour for "c",
        // the code now in Note12.TXT, not for the "a" read at the start.
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(noteSlotsOf(window).existingWindow(slot)->backColour(), QColor(255, 255, 204));
    }

    void restoreWithNoThemeKeepsThePadColour()
    {
        StandInProgram program;
        MainWindow &window = program.open();
        // Delete All closes every slot, so Restore has to make all ten windows anew, and with no
        // note files they stay hidden.
        window.cut();
        window.appear();
        QCOMPARE(states(noteSlotsOf(window)), QString("HHHHHHHHHH"));
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(noteSlotsOf(window).existingWindow(slot)->backColour(), QColor(255, 255, 192));
    }

    void deleteAllRemovesEveryNoteFileOnly()
    {
        StandInProgram program;
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            putFile(NoteFile::noteFileName(slot), "n\r\n");
        putFile("Note12.TXT", "d\r\n");
        putFile("Note11.TXT", "not a note\r\n");
        MainWindow &window = program.open();
        window.cut();
        QCOMPARE(states(noteSlotsOf(window)), QString("CCCCCCCCCC"));
        // Note11.TXT and Note12.TXT are named like notes but lie outside slots 1 to 10, so both
        // must outlive Delete All.
        QCOMPARE(QDir(program.folder.path()).entryList(QDir::Files, QDir::Name), (QStringList{"Note11.TXT", "Note12.TXT"}));
        QCOMPARE(window.colorCode(), QString("d"));
        window.cut(); // no files left: nothing to report
        // With every slot closed, Save All has nothing to write and must not bring a deleted file
        // back.
        window.keep();
        QVERIFY(saveAllEnded(window));
        QCOMPARE(QDir(program.folder.path()).entryList(QDir::Files, QDir::Name), (QStringList{"Note11.TXT", "Note12.TXT"}));
        QVERIFY(program.prompter.notices.isEmpty() && program.prompter.questions.isEmpty());
    }

    void buttonsAndMenuItemsRunTheSameCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("after");
        // Note 1's file is there when the program starts, so the note is shown with its text, and
        // New takes slot 2.
        QTest::newRow("New") << "cmdNew" << "mnuNoo" << "TEHHHHHHHH";
        QTest::newRow("Save All") << "cmdSavall" << "mnuKeep" << "CCCCCCCCCC";
        QTest::newRow("Restore") << "cmdRestore" << "mnuRestoreall" << "THHHHHHHHH";
        QTest::newRow("Delete All") << "cmdDelall" << "mnuDelall" << "CCCCCCCCCC";
    }
    void buttonsAndMenuItemsRunTheSameCommand()
    {
        QFETCH(QString, button);
        QFETCH(QString, menuItem);
        QFETCH(QString, after);
        // Way 0 clicks the button and way 1 triggers the menu item. Each gets a program and folder
        // of its own, since a command changes slots and files that the other way must find as they
        // were.
        for (int way = 0; way < 2; ++way) {
            StandInProgram program;
            putFile("Note1.TXT", "note 1\r\n");
            MainWindow &window = program.open();
            if (way == 0)
                QTest::mouseClick(window.button(button.toLatin1().constData()), Qt::LeftButton);
            else
                window.menuAction(menuItem.toLatin1().constData())->trigger();
            // Only the Save All row starts a save, so saveAllEnded() has to hold after the other
            // commands as well.
            QVERIFY(saveAllEnded(window));
            QCOMPARE(states(noteSlotsOf(window)), after);
        }
    }
};

// The windows and mouse clicks need an application object, which QTEST_MAIN creates and the
// APPLESS form does not.
QTEST_MAIN(TestNoteCommands)
#include "tst_notecommands.moc"

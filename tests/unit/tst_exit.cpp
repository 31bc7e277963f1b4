/*
 * Checks how the program ends: through Exit, the close box, a signal, or a signal that arrives
 * while a message box is open. StandInProgram replaces the message boxes and records each end
 * instead of leaving the process, so a test queues its answers, calls bye() or raises the signal,
 * and then compares questions, ends and files. Files have to be in place before the program is
 * started, because the notes and the colour code are read from them. StopWhileBoxOpen takes over
 * the boxes where a test needs a stop in the middle of one.
 */
#include "control/mainwindow.h"
#include "notes/notefile.h"
#include "notes/notetextedit.h"
#include "tests/support/controlwindow.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/keyboard.h"
#include "tests/support/notefiles.h"
#include "tests/support/recoveryrecordfiles.h"
#include "tests/support/standinprogram.h"

#include <QCloseEvent>
#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <csignal>
#include <functional>

#include <sys/stat.h>

namespace {
// The tests compare whole strings, so the blank before the question mark matters.
const QString saveQuestion = QStringLiteral("Do you want to save all open pinlets ?");

const QString restoreQuestion = QStringLiteral(
    "Do you want to restore the Pinlets window ? ( Note-Selecting 'No' will close the program.)");

// Sets the text directly, without typing. A slot that has no window yet gets one from window().
void showNote(NoteSlots &notes, int slot, const QString &text)
{
    notes.window(slot)->setText(text);
    notes.show(slot);
}

// Types at the end of a shown note, as a person does after clicking into it.
void typeAtEnd(NoteSlots &notes, int slot, const QString &text)
{
    // The note must already have a window, since the pointer is used without a check. The text
    // goes in as key input, so the editor handles it as typing.
    NoteTextEdit *edit = notes.existingWindow(slot)->textEdit();
    edit->moveCursor(QTextCursor::End);
    typeText(edit, text);
}

// The message boxes of a person who walks away from one of them: box number stopAt (counted
// from 1, questions and notices alike) is still open when SIGTERM comes, and it closes only
// once the program has ended, returning closedWith as a box that goes away unanswered (or a
// late click) would. The questions before it take the answers given; every box is recorded.
class StopWhileBoxOpen final : public StandInServices
{
public:
    // Keeps a reference to the recorder, which must outlive this object. Once it is built, the
    // boxes come here and no longer to program.prompter, whose lists then stay empty.
    StopWhileBoxOpen(const EndRecorder &end, int stopAt, QList<Messages::Answer> answersBefore,
                     Messages::Answer closedWith)
        : m_end(end), m_stopAt(stopAt), m_answersBefore(std::move(answersBefore)), m_closedWith(closedWith)
    {
    }

    Messages::Answer ask(const QString &text) override
    {
        boxes << text;
        // The box has just been added, so size() is its number from 1 and size() - 1 the index of
        // its answer. With stopAt 2 and answers {Yes}, box 1 takes index 0 and returns Yes, and
        // box 2 runs the stop. A box beyond the list gets No but is still recorded, so the
        // caller's comparison notices it.
        if (boxes.size() != m_stopAt)
            return m_answersBefore.value(boxes.size() - 1, Messages::Answer::No);
        stopWhileOpen();
        return m_closedWith;
    }

    void inform(const QString &text) override
    {
        // Notices share the count with the questions, so stopAt can name either kind.
        boxes << text;
        if (boxes.size() == m_stopAt)
            stopWhileOpen();
    }

    // Runs once the program has ended, while the box is still open.
    std::function<void()> afterTheEnd;
    QStringList boxes;
    // Stays false if box stopAt did not appear or the program did not end in time, so a test must
    // check it before it trusts the rest.
    bool endedWhileOpen = false;

private:
    // SIGTERM goes to the test process itself, so a program that handles it must be running. The
    // wait keeps events flowing until an end is recorded, for at most ten seconds, and afterTheEnd
    // runs in either case.
    void stopWhileOpen()
    {
        ::raise(SIGTERM);
        // A real box runs an event loop of its own while it is open; the stop is taken there.
        endedWhileOpen = QTest::qWaitFor([this] { return m_end.ends > 0; }, 10000);
        if (afterTheEnd)
            afterTheEnd();
    }

    const EndRecorder &m_end;
    int m_stopAt;
    QList<Messages::Answer> m_answersBefore;
    Messages::Answer m_closedWith;
};
} // namespace

class TestExit final : public QObject
{
    Q_OBJECT

private slots:
    void answer_data()
    {
        // Note 4 has a file with old text, note 1 has none: No must leave the old bytes of the one
        // and create no file for the other.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("note1");
        QTest::addColumn<QByteArray>("note4");
        QTest::newRow("Yes saves the shown notes") << true << QByteArray("one\r\n") << QByteArray("four\r\n");
        QTest::newRow("No saves none") << false << QByteArray("<missing>") << QByteArray("old four\r\n");
    }
    void answer()
    {
        QFETCH(bool, yes);
        QFETCH(QByteArray, note1);
        QFETCH(QByteArray, note4);
        StandInProgram program;
        putFile("Note2.TXT", "\r\n");
        putFile("Note4.TXT", "old four\r\n");
        // The blanks around the code show that exit writes the colour file anew: it comes out as
        // "c" and CR LF, whichever answer was given.
        putFile("Note12.TXT", " c \r\n");
        MainWindow &window = program.start();
        showNote(noteSlotsOf(window), 1, "one");
        // The test does not show this note itself: its file holds text, and it counts as one of
        // the shown notes that Yes saves.
        noteSlotsOf(window).window(4)->setText("four");
        program.prompter.answerNext(yes ? Messages::Answer::Yes : Messages::Answer::No);
        window.bye();
        QCOMPARE(program.prompter.questions, QStringList{saveQuestion});
        QCOMPARE(program.end.ends, 1);
        QCOMPARE(fileBytes("Note1.TXT"), note1);
        QCOMPARE(fileBytes("Note4.TXT"), note4);
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("\r\n")); // hidden: untouched
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("c\r\n"));
        // Exit closes every slot, including those that were hidden.
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(noteSlotsOf(window).state(slot), SlotState::Closed);
        QVERIFY(!window.isVisible());
    }

    void emptyCodeWritesCrLfAlone()
    {
        StandInProgram program;
        MainWindow &window = program.open();
        program.prompter.answerNext(Messages::Answer::Yes);
        window.bye();
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("\r\n"));
        // Answering Yes with no note shown creates no note files; the colour file is the only one
        // written.
        QCOMPARE(QDir(program.folder.path()).entryList(QDir::Files), QStringList{"Note12.TXT"});
    }

    void unconfirmedPickIsNotStored()
    {
        StandInProgram program;
        putFile("Note12.TXT", "a\r\n");
        MainWindow &window = program.open();
        window.button("cmdColor")->click();
        // Green is picked but OK is not clicked, so exit must store the old code "a" and not "c".
        QTest::mouseClick(colourChooserWindow()->option(2), Qt::LeftButton, {}, QPoint(6, 6));
        program.prompter.answerNext(Messages::Answer::No);
        window.bye();
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("a\r\n"));
        QCOMPARE(program.end.ends, 1);
    }

    void closeBoxRunsExit()
    {
        StandInProgram program;
        MainWindow &window = program.start();
        program.prompter.answerNext(Messages::Answer::No);
        window.close();
        QCOMPARE(program.prompter.questions, QStringList{saveQuestion});
        QCOMPARE(program.end.ends, 1);
        // The colour file is written even though the answer was No, which concerns the notes
        // alone.
        QVERIFY(QFile::exists("Note12.TXT"));
    }

    void exitButtonAndMenuItemBothAsk()
    {
        // A program that has ended cannot be used for the second way, so each pass builds its own.
        for (const bool byMenu : {false, true}) {
            StandInProgram program;
            MainWindow &window = program.open();
            program.prompter.answerNext(Messages::Answer::No);
            if (byMenu)
                window.menuAction("mnuExitall")->trigger();
            else
                QTest::mouseClick(window.button("cmdExit"), Qt::LeftButton);
            QCOMPARE(program.prompter.questions, QStringList{saveQuestion});
            QCOMPARE(program.end.ends, 1);
        }
    }

    void unsavableNoteAsksBeforeExiting_data()
    {
        QTest::addColumn<bool>("exitAnyway");
        QTest::newRow("No keeps the program and the note") << false;
        QTest::newRow("Yes ends all the same") << true;
    }
    void unsavableNoteAsksBeforeExiting()
    {
        QFETCH(bool, exitAnyway);
        StandInProgram program;
        putFile("Note3.TXT", "locked\r\n");
        QFile::setPermissions("Note3.TXT", QFile::ReadOwner);
        MainWindow &window = program.open();
        noteSlotsOf(window).window(3)->setText("cannot be saved");
        showNote(noteSlotsOf(window), 5, "five");
        // The first answer agrees to save, the second replies to the question about the note that
        // could not be saved.
        program.prompter.answerNext(Messages::Answer::Yes);
        program.prompter.answerNext(exitAnyway ? Messages::Answer::Yes : Messages::Answer::No);
        window.bye();
        QCOMPARE(program.prompter.questions.size(), 2);
        QVERIFY(program.prompter.questions[1].contains("Note3.TXT"));
        // The question lists failures only; note 5 was saved and must not be named.
        QVERIFY(!program.prompter.questions[1].contains("Note5.TXT"));
        QCOMPARE(fileBytes("Note5.TXT"), QByteArray("five\r\n"));
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("locked\r\n"));
        QCOMPARE(program.end.ends, exitAnyway ? 1 : 0);
        QCOMPARE(noteSlotsOf(window).state(3), exitAnyway ? SlotState::Closed : SlotState::Shown);
        // Note 5 is saved and closed even when the user then stays: a refused exit does not undo
        // the saves that worked.
        QCOMPARE(noteSlotsOf(window).state(5), SlotState::Closed);
        // The colour file is written only once the exit goes ahead.
        QCOMPARE(QFile::exists("Note12.TXT"), exitAnyway);
        if (!exitAnyway)
            QCOMPARE(noteSlotsOf(window).text(3), QString("cannot be saved"));
    }

    // The question before exiting names the note and the real reason it could not be saved.
    void exitQuestionGivesTheReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "read-only" << "the file is read-only";
        QTest::newRow("FIFO in the file's place")
            << "FIFO" << "it is not a plain file (a folder, device or pipe has its name)";
        QTest::newRow("write cut short") << "short write" << "File too large";
    }
    void exitQuestionGivesTheReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        StandInProgram program;
        if (kind == "read-only") {
            putFile("Note3.TXT", "locked\r\n");
            QFile::setPermissions("Note3.TXT", QFile::ReadOwner);
        } else if (kind == "FIFO") {
            // A plain open of a FIFO can wait for its other end, so a save that did not look at
            // the kind of file first could hang here.
            QCOMPARE(::mkfifo("Note3.TXT", 0644), 0);
        }
        MainWindow &window = program.open();
        // 9000 characters do not fit under the limit of 4096 bytes, so the write fails part of the
        // way through. The other kinds fail for any text and use a short one.
        const QString text = kind == "short write" ? QString(9000, QLatin1Char('n')) : QStringLiteral("three");
        showNote(noteSlotsOf(window), 3, text);
        program.prompter.answerNext(Messages::Answer::Yes);
        program.prompter.answerNext(Messages::Answer::No);
        {
            // The braces limit the file size for the exit alone; the limit is lifted before the
            // checks below run.
            FileSizeLimit limit(kind == "short write" ? 4096 : RLIM_INFINITY);
            window.bye();
        }
        QCOMPARE(program.prompter.questions,
                 (QStringList{saveQuestion, "These Pinlets could not be saved:\n\nPinlet 3 (Note3.TXT): " + reason
                                                + "\n\nDo you want to exit anyway ? Their text will be lost."}));
        QCOMPARE(program.end.ends, 0);
        QCOMPARE(noteSlotsOf(window).text(3), text);
        // This kind had no file to begin with, so a missing one shows that the part already
        // written was not left under the note's name.
        if (kind == "short write")
            QCOMPARE(fileBytes("Note3.TXT"), QByteArray("<missing>"));
        // Names of unfinished saves begin with a dot, so hidden entries must be listed for a
        // leftover to be seen.
        QVERIFY(!QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System).join(' ').contains("pinlets-save"));
    }

    // Exit writes the colour file only when it is a regular file it may write; a pipe or a
    // device in its place stays exactly as it was, the user is told, and the program ends.
    void colourFileThatCannotBeWrittenStays_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("link to /dev/null") << "link to /dev/null";
        QTest::newRow("read-only file") << "read-only";
    }
    void colourFileThatCannotBeWrittenStays()
    {
        QFETCH(QString, kind);
        struct stat info {};
        // stat() follows links and confirms that the target is a character device before the test
        // relies on it; otherwise the row is skipped.
        if (kind == "link to /dev/null" && (::stat("/dev/null", &info) != 0 || !S_ISCHR(info.st_mode)))
            QSKIP("this system has no /dev/null device");
        StandInProgram program;
        if (kind == "FIFO") {
            QCOMPARE(::mkfifo("Note12.TXT", 0644), 0);
        } else if (kind == "read-only") {
            putFile("Note12.TXT", "e\r\n");
            QVERIFY(QFile::setPermissions("Note12.TXT", QFile::ReadOwner));
        } else {
            QCOMPARE(::symlink("/dev/null", "Note12.TXT"), 0);
        }
        MainWindow &window = program.open();
        // A code other than the "e" in the read-only file, so a write that went through would
        // change its bytes.
        window.setColorCode("b");
        program.prompter.answerNext(Messages::Answer::Yes);
        window.bye();
        // A colour that cannot be saved does not hold up the exit: the user gets a notice, not
        // another question.
        QCOMPARE(program.end.ends, 1);
        // One notice names the colour file; the reason is the system's own words.
        QCOMPARE(program.prompter.notices.size(), 1);
        QVERIFY2(program.prompter.notices.front().startsWith("The Pinlets colour could not be saved (Note12.TXT): "),
                 qPrintable(program.prompter.notices.front()));
        if (kind == "FIFO") {
            QCOMPARE(::lstat("Note12.TXT", &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
        } else if (kind == "read-only") {
            QCOMPARE(fileBytes("Note12.TXT"), QByteArray("e\r\n"));
        } else {
            // lstat() looks at the link itself and stat() at its target. A save that replaced the
            // name with a new file would have removed the link.
            QCOMPARE(::lstat("Note12.TXT", &info), 0);
            QVERIFY(S_ISLNK(info.st_mode));
            QCOMPARE(::stat("/dev/null", &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
        }
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"Note12.TXT"});
    }

    void signalSavesWithoutAsking_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalSavesWithoutAsking()
    {
        QFETCH(int, signal);
        StandInProgram program;
        putFile("Note12.TXT", "d\r\n");
        MainWindow &window = program.open();
        showNote(noteSlotsOf(window), 6, "typed, never saved");
        ::raise(signal);
        // The end is reached through the event loop, not inside raise(), so the check is repeated
        // while events run.
        QTRY_COMPARE(program.end.ends, 1);
        QVERIFY(program.prompter.questions.isEmpty());
        // Nobody is asked, so the signal must save the typed text by itself, as a Yes would.
        QCOMPARE(fileBytes("Note6.TXT"), QByteArray("typed, never saved\r\n"));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("d\r\n"));
    }

    // A stop that comes while a box is open wins: it keeps the note that cannot be saved in its
    // record and ends with status 1, and when the box then closes, whatever it returns, nothing
    // more is asked, saved, dropped or shown.
    void stopWhileABoxIsOpen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("closedWithYes");
        QTest::addColumn<QStringList>("boxes");

        const QString anyway = QStringLiteral(
            "These Pinlets could not be saved:\n\nPinlet 3 (Note3.TXT): the file is read-only\n\n"
            "Do you want to exit anyway ? Their text will be lost.");
        const QString stillOpen = QStringLiteral(
            "These Pinlets could not be saved and are still open:\n\nPinlet 3 (Note3.TXT): the file is read-only");
        QTest::newRow("Exit's question, closing as No") << "Exit" << 1 << false << QStringList{saveQuestion};
        QTest::newRow("Exit's question, closing as Yes") << "Exit" << 1 << true << QStringList{saveQuestion};
        // With stopAt 2 the first question is answered Yes, the read-only note 3 fails to save,
        // and the stop comes in the question that follows.
        QTest::newRow("exit anyway, closing as No") << "Exit" << 2 << false << QStringList{saveQuestion, anyway};
        QTest::newRow("exit anyway, closing as Yes") << "Exit" << 2 << true << QStringList{saveQuestion, anyway};
        QTest::newRow("the tray's restore, closing as No") << "Restore..." << 1 << false << QStringList{restoreQuestion};
        QTest::newRow("the tray's restore, closing as Yes") << "Restore..." << 1 << true << QStringList{restoreQuestion};
        // A notice returns no answer, so closing as No or Yes makes no difference and one row is
        // enough.
        QTest::newRow("Save All's notice") << "Save All" << 1 << false << QStringList{stillOpen};
    }
    void stopWhileABoxIsOpen()
    {
        QFETCH(QString, command);
        QFETCH(int, stopAt);
        QFETCH(bool, closedWithYes);
        QFETCH(QStringList, boxes);
        StandInProgram program;
        putFile("Note3.TXT", "locked\r\n");
        QVERIFY(QFile::setPermissions("Note3.TXT", QFile::ReadOwner));
        putFile("Note5.TXT", "five\r\n");
        MainWindow &window = program.start();
        NoteSlots &notes = noteSlotsOf(window);
        typeAtEnd(notes, 3, " edit");
        // Note 5 can be written, so its edit must reach its file in every row, while note 3 can be
        // kept only in its record.
        typeAtEnd(notes, 5, " more");
        // The typing has rested long enough to be in its record, as it would before a logout.
        const QByteArray kept = recordBytes(3, baseFor("locked\r\n"), "locked edit\r\n");
        // The record is written some time after the typing, so the test waits for it. It holds the
        // text together with a base made from the file's old content.
        QTRY_COMPARE(fileBytes(recordName(3)), kept);

        StopWhileBoxOpen person(program.end, stopAt, {Messages::Answer::Yes},
                                closedWithYes ? Messages::Answer::Yes : Messages::Answer::No);
        // Anything the closing box still let happen would write this colour code.
        person.afterTheEnd = [&window] { window.setColorCode("d"); };
        if (command == "Exit")
            window.bye();
        else if (command == "Save All")
            window.keep();
        else
            chooseFromTrayMenu(window, command);

        // Save All tells what it could not save once it is back to its events.
        QTRY_VERIFY(person.endedWhileOpen);
        QCOMPARE(person.boxes, boxes);
        QCOMPARE(program.prompter.questions, QStringList());
        QCOMPARE(program.prompter.notices, QStringList());
        // One entry shows that the program ended once, and the 1 that a note could not be saved.
        QCOMPARE(program.end.statuses, QList<int>{1});
        QVERIFY(!window.isVisible());
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(notes.state(slot), SlotState::Closed);
        // Every write the program asked for is done once its window has gone.
        program.close();
        QCOMPARE(fileBytes(recordName(3)), kept);
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("locked\r\n"));
        // In some rows Exit or Save All has already saved this note before the stop, in others the
        // stop does it; the result must be the same.
        QCOMPARE(fileBytes("Note5.TXT"), QByteArray("five more\r\n"));
        // There was no colour file, so the stop writes an empty code. Had the closing box led to
        // another save, the "d" set by afterTheEnd would stand here.
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("\r\n"));
    }

    // The user's Exit, past its questions, tells that the colour could not be saved; a stop
    // while that notice is open ends the program there, with status 1, and only once.
    void stopWhileExitTellsOfTheColour()
    {
        StandInProgram program;
        putFile("Note12.TXT", "e\r\n");
        QVERIFY(QFile::setPermissions("Note12.TXT", QFile::ReadOwner));
        MainWindow &window = program.start();
        // Box 1 is the save question, answered Yes; box 2 is the colour notice, during which the
        // stop comes. The last argument has no effect, because a notice returns nothing.
        StopWhileBoxOpen person(program.end, 2, {Messages::Answer::Yes}, Messages::Answer::Yes);
        window.bye();
        QVERIFY(person.endedWhileOpen);
        QCOMPARE(person.boxes.size(), 2);
        QCOMPARE(person.boxes[0], saveQuestion);
        QVERIFY2(person.boxes[1].startsWith("The Pinlets colour could not be saved (Note12.TXT): "),
                 qPrintable(person.boxes[1]));
        // An Exit that went on after the notice closed would add a second entry here.
        QCOMPARE(program.end.statuses, QList<int>{1});
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("e\r\n"));
    }
};

QTEST_MAIN(TestExit)
#include "tst_exit.moc"

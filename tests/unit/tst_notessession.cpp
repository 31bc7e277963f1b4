/*
 * Runs a whole notes session to its end, once for each row of a table, and checks what it leaves
 * behind. A row names the way of ending (the user's Exit or a SIGTERM), the answers to be given
 * and which files are read-only. It then lists the exit statuses, questions, notices, note files,
 * recovery records and error lines expected. The session is destroyed before the files and
 * standard error are compared, because its last writes finish only then.
 */
#include "control/notessession.h"
#include "notes/noteslots.h"
#include "notes/notetextedit.h"
#include "tests/support/keyboard.h"
#include "tests/support/notefiles.h"
#include "tests/support/recoveryrecordfiles.h"
#include "tests/support/scriptedprompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace {

using Files = QMap<QString, QByteArray>;

const QString saveQuestion = QStringLiteral("Do you want to save all open pinlets ?");
const QString exitAnyway = QStringLiteral("These Pinlets could not be saved:\n\nPinlet 3 (Note3.TXT): the file is "
                                          "read-only\n\nDo you want to exit anyway ? Their text will be lost.");
// Stands for the absolute path of note 3's record, which only the running test knows.
const QString record3 = QStringLiteral("<record 3>");

// Holds what the program writes to standard error while it lives, in a file of its own, and
// hands back the program's own lines: the toolkit may add warnings of its own.
class StandardErrorCapture final
{
public:
    // Flushing first sends text already buffered to the real standard error, not into the capture.
    // The duplicate is taken before dup2 replaces the descriptor, since it is the only way back.
    // If the file cannot be opened, QVERIFY leaves the constructor with m_saved still -1, and
    // restore() has nothing to undo.
    StandardErrorCapture()
    {
        QVERIFY(m_file.open());
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        QVERIFY(::dup2(m_file.handle(), STDERR_FILENO) >= 0);
    }
    ~StandardErrorCapture() { restore(); }

    // Ends the capture: standard error is given back before the file is read, so anything written
    // later is not in the result.
    QStringList programLines()
    {
        restore();
        // The redirected descriptor shares its file offset with m_file, and that offset stands
        // after the last byte written, so reading must start from the beginning again.
        m_file.seek(0);
        QStringList lines;
        for (const QString &line : QString::fromUtf8(m_file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Pinlets: ")))
                lines << line;
        }
        return lines;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        // Pushes buffered text into the capture file while the descriptor still points there;
        // after dup2 it would go to the real standard error.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    // Duplicate of the real standard error, or -1 when there is nothing to put back. That value
    // lets both programLines() and the destructor call restore().
    int m_saved = -1;
};

// Types at the end of a shown note, as a person does after clicking into it.
void typeAtEnd(NoteSlots &notes, int slot, const QString &text)
{
    // The slot must already have a window, as the pointer is used unchecked.
    NoteTextEdit *edit = notes.existingWindow(slot)->textEdit();
    edit->moveCursor(QTextCursor::End);
    typeText(edit, text);
}

} // namespace

class TestNotesSession final : public QObject
{
    Q_OBJECT

private slots:
    void init() { forgetRecords(); }

    // Notes 2 and 3 are on the screen and typed into, and the colour changed from b to c, when
    // the run ends. Note 3's file, or the colour file, may be read-only.
    void endings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QList<Messages::Answer>>("answers");
        QTest::addColumn<bool>("note3ReadOnly");
        QTest::addColumn<bool>("colourReadOnly");
        // Holds one status for a run that ended, and is empty when the program is expected to go
        // on running.
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<Files>("files");
        QTest::addColumn<Files>("records");
        QTest::addColumn<QStringList>("errorLines");

        using A = Messages::Answer;
        // The typed text lands before the file's last line break: "two\r\n" with " edited" added
        // is saved as "two edited\r\n".
        const Files saved{{"Note2.TXT", "two edited\r\n"}, {"Note3.TXT", "three edited\r\n"}, {"Note12.TXT", "c\r\n"}};
        const Files note3Unsaved{{"Note2.TXT", "two edited\r\n"}, {"Note3.TXT", "three\r\n"}, {"Note12.TXT", "c\r\n"}};
        const Files colourUnsaved{{"Note2.TXT", "two edited\r\n"}, {"Note3.TXT", "three edited\r\n"},
                                  {"Note12.TXT", "b\r\n"}};
        // A record pairs the edited text with a base made from the text still on disk, here
        // "three\r\n".
        const Files note3Kept{{"Note3.rec", recordBytes(3, baseFor("three\r\n"), "three edited\r\n")}};
        const QString colourReason =
            QStringLiteral("The Pinlets colour could not be saved (Note12.TXT): the file is read-only");

        QTest::newRow("Exit, Yes, every note saved")
            << "Exit" << QList<A>{A::Yes} << false << false << QList<int>{0} << QStringList{saveQuestion}
            << QStringList() << saved << Files() << QStringList();
        // Answering No drops the edits to both notes, yet the colour still goes from b to c.
        QTest::newRow("Exit, No, nothing saved but the colour")
            << "Exit" << QList<A>{A::No} << false << false << QList<int>{0} << QStringList{saveQuestion}
            << QStringList()
            << Files{{"Note2.TXT", "two\r\n"}, {"Note3.TXT", "three\r\n"}, {"Note12.TXT", "c\r\n"}} << Files()
            << QStringList();
        // Accepting the loss also removes the record, so note 3's edit survives nowhere.
        QTest::newRow("Exit, Yes, a note not saved, exit anyway Yes")
            << "Exit" << QList<A>{A::Yes, A::Yes} << true << false << QList<int>{0}
            << QStringList{saveQuestion, exitAnyway} << QStringList() << note3Unsaved << Files() << QStringList();
        // The refused exit comes after note 2 was saved, so that edit is on disk, while the colour
        // is still b and note 3's text stays in its record.
        QTest::newRow("Exit, Yes, a note not saved, exit anyway No")
            << "Exit" << QList<A>{A::Yes, A::No} << true << false << QList<int>() << QStringList{saveQuestion, exitAnyway}
            << QStringList() << Files{{"Note2.TXT", "two edited\r\n"}, {"Note3.TXT", "three\r\n"}, {"Note12.TXT", "b\r\n"}}
            << note3Kept << QStringList();
        // An unsaved colour gives only a notice and the status stays 0; after a stop signal the
        // same failure gives status 1 and an error line.
        QTest::newRow("Exit, Yes, the colour file read-only")
            << "Exit" << QList<A>{A::Yes} << false << true << QList<int>{0} << QStringList{saveQuestion}
            << QStringList{colourReason} << colourUnsaved << Files() << QStringList();
        QTest::newRow("stop signal, every note saved")
            << "stop" << QList<A>() << false << false << QList<int>{0} << QStringList() << QStringList() << saved
            << Files() << QStringList();
        // A stop signal asks nothing, so the unsaved text is kept in a record and reported on
        // standard error.
        QTest::newRow("stop signal, a note not saved")
            << "stop" << QList<A>() << true << false << QList<int>{1} << QStringList() << QStringList() << note3Unsaved
            << note3Kept
            << QStringList{"Pinlets: Pinlet 3 could not be saved to Note3.TXT (the file is read-only); its text is "
                           "kept in " + record3 + " and goes into a note file at the next start."};
        QTest::newRow("stop signal, the colour file read-only")
            << "stop" << QList<A>() << false << true << QList<int>{1} << QStringList() << QStringList()
            << colourUnsaved << Files() << QStringList{"Pinlets: " + colourReason};
    }
    void endings()
    {
        QFETCH(QString, ending);
        QFETCH(QList<Messages::Answer>, answers);
        QFETCH(bool, note3ReadOnly);
        QFETCH(bool, colourReadOnly);
        QFETCH(QList<int>, statuses);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, notices);
        QFETCH(Files, files);
        QFETCH(Files, records);
        QFETCH(QStringList, errorLines);

        WorkingFolder folder;
        ScriptedPrompter prompter;
        EndRecorder end;
        putFile("Note2.TXT", "two\r\n");
        putFile("Note3.TXT", "three\r\n");
        putFile("Note12.TXT", "b\r\n");
        if (note3ReadOnly)
            QVERIFY(QFile::setPermissions("Note3.TXT", QFile::ReadOwner));
        if (colourReadOnly)
            QVERIFY(QFile::setPermissions("Note12.TXT", QFile::ReadOwner));
        for (const Messages::Answer answer : answers)
            prompter.answerNext(answer);

        // Declared outside the inner block so that it also catches what is written while the
        // session is being destroyed.
        StandardErrorCapture standardError;
        {
            // Declared before the session that uses it, so it is destroyed after it.
            NoteSlots notes;
            NotesSession session(notes);
            session.startUp();
            session.watchFolder();
            QCOMPARE(session.colourCode(), QString("b"));
            typeAtEnd(notes, 2, " edited");
            typeAtEnd(notes, 3, " edited");
            session.setColourCode("c");
            // The signal is raised in the test process itself, so startUp() must have run first.
            // Events are then processed by hand because no event loop is running here.
            if (ending == "Exit") {
                session.exitByUser();
            } else {
                ::raise(SIGTERM);
                QCoreApplication::processEvents();
            }
            QCOMPARE(session.isRunning(), statuses.isEmpty());
            // The records' writes are all done once the session has gone.
        }
        QStringList expectedLines = errorLines;
        expectedLines.replaceInStrings(record3, recordName(3));
        QCOMPARE(standardError.programLines(), expectedLines);
        QCOMPARE(end.statuses, statuses);
        QCOMPARE(prompter.questions, questions);
        QCOMPARE(prompter.notices, notices);
        QCOMPARE(prompter.unexpected, QStringList());
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            QCOMPARE(fileBytes(file.key()), file.value());
        // Compares the complete list of names, in the sorted order QMap gives its keys, so a
        // leftover record fails a row that expects none. The note files above are checked only by
        // the names listed.
        QCOMPARE(recordFiles(), records.keys());
        for (auto record = records.cbegin(); record != records.cend(); ++record)
            QCOMPARE(fileBytes(recordsFolder() + '/' + record.key()), record.value());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestNotesSession)
#include "tst_notessession.moc"

/*
 * Types into notes through key events and checks the recovery record on disk that holds text the
 * note file does not have yet. Tests put their note files in place before starting a
 * StandInProgram, which reads them, and then compare record and note file byte for byte. The
 * record appears some time after the typing, so those checks poll for up to three seconds, whereas
 * checks after a save or an ending look at once, because the record must already be right by then.
 * Throughout, a file that does not exist reads as "<missing>".
 */
#include "control/mainwindow.h"
#include "notes/notetextedit.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/recoveryrecordfiles.h"
#include "tests/support/standinprogram.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>

namespace {

// Types at the end of the note's text, as a person would after clicking into it.
void typeInto(NoteWindow *note, const QString &text)
{
    NoteTextEdit *edit = note->textEdit();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    // Key events carrying the text, as a keyboard layout delivers letters beyond Latin-1.
    for (const QChar c : text) {
        // Key_unknown leaves the text as the only thing that says what was typed. Each event
        // carries one UTF-16 unit, which is enough for the euro sign and the Cyrillic letter used
        // below.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Note 2 read from "two", with an "x" typed at its end.
class TypedIntoNoteTwo final
{
public:
    TypedIntoNoteTwo()
    {
        // The file must be there before start(), because the note's text and its base come from
        // what is read then. Afterwards the note holds "twox" while the file still holds "two".
        putFile("Note2.TXT", "two\r\n");
        m_window = &m_program.start();
        typeInto(note(), QStringLiteral("x"));
    }
    MainWindow &window() { return *m_window; }
    NoteWindow *note() { return noteSlotsOf(*m_window).existingWindow(2); }

private:
    StandInProgram m_program;
    // Points at the window that start() returned by reference; it is not deleted here.
    MainWindow *m_window = nullptr;
};

} // namespace

class TestNoteRecorder final : public QObject
{
    Q_OBJECT

private slots:
    void typingIsRecorded_data()
    {
        QTest::addColumn<QByteArray>("noteFile");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("an existing note")
            << QByteArray("old\r\n") << QStringLiteral(" and new")
            << recordBytes(1, baseFor("old\r\n"), "old and new\r\n");
        QTest::newRow("a note opened by New")
            << QByteArray("<missing>") << QStringLiteral("fresh") << recordBytes(1, "nothing", "fresh\r\n");
        QTest::newRow("a text beyond Windows-1252 is kept as UTF-8 behind a mark, as the note file would hold it")
            << QByteArray("<missing>") << QStringLiteral("\u20ac and \u0416")
            << recordBytes(1, "nothing", "\xef\xbb\xbf\xe2\x82\xac and \xd0\x96\r\n");
    }
    void typingIsRecorded()
    {
        QFETCH(QByteArray, noteFile);
        QFETCH(QString, typed);
        QFETCH(QByteArray, record);
        StandInProgram program;
        if (noteFile != "<missing>")
            putFile("Note1.TXT", noteFile);
        MainWindow &window = program.start();
        // With no note file there is no note to type into, so one is opened first; in an empty
        // folder it takes slot 1.
        if (noteFile == "<missing>")
            window.stik();
        typeInto(noteSlotsOf(window).existingWindow(1), typed);
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(1)), record, 3000);
        // Recording must leave the note file alone: it keeps its old bytes, or stays absent for a
        // new note.
        QCOMPARE(fileBytes("Note1.TXT"), noteFile);
    }

    void signalWithAnUnsavedNote_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("every note saved") << true << false << 0 << QByteArray("<missing>");
        // Status 1 goes only with a note that was edited and could not be saved; its text then
        // survives in the record, based on the unchanged "locked" file.
        QTest::newRow("an edited note that cannot be written")
            << true << true << 1 << recordBytes(3, baseFor("locked\r\n"), "locked edit\r\n");
        QTest::newRow("an unedited note that cannot be written") << false << true << 0 << QByteArray("<missing>");
    }
    void signalWithAnUnsavedNote()
    {
        QFETCH(bool, edited);
        QFETCH(bool, readOnly);
        QFETCH(int, status);
        QFETCH(QByteArray, record);
        StandInProgram program;
        putFile("Note3.TXT", "locked\r\n");
        if (readOnly)
            QVERIFY(QFile::setPermissions("Note3.TXT", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        MainWindow &window = program.start();
        if (edited)
            typeInto(noteSlotsOf(window).existingWindow(3), QStringLiteral(" edit"));
        window.endWithoutAsking();
        QCOMPARE(program.end.statuses, QList<int>{status});
        // The kept text is on the disk before the program ends, not later.
        QCOMPARE(fileBytes(recordName(3)), record);
        program.close();
        QCOMPARE(fileBytes(recordName(3)), record);
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray(edited && !readOnly ? "locked edit\r\n" : "locked\r\n"));
        QFile::setPermissions("Note3.TXT", QFile::ReadOwner | QFile::WriteOwner);
    }

    void nothingTypedMakesNoRecordFolder()
    {
        StandInProgram program;
        putFile("Note2.TXT", "two\r\n");
        MainWindow &window = program.start();
        window.keep();
        noteSlotsOf(window).restoreAllSlots();
        program.close();
        QVERIFY(!QFileInfo::exists(".pinlets/recovery"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
    }

    // Saved without closing (a logout's save), a note's later typing is recorded against what
    // the save wrote, not against what was read at start-up.
    void typingAfterASaveIsBasedOnTheSave()
    {
        TypedIntoNoteTwo run;
        NoteWindow *note = run.note();
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(2)), recordBytes(2, baseFor("two\r\n"), "twox\r\n"), 3000);
        run.window().saveWithoutEnding();
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("twox\r\n"));
        // No polling here: the save itself has to drop the record, since the file now holds the
        // same text.
        QCOMPARE(fileBytes(recordName(2)), QByteArray("<missing>"));
        typeInto(note, QStringLiteral("y"));
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(2)), recordBytes(2, baseFor("twox\r\n"), "twoxy\r\n"), 3000);
    }

    void typingBackToTheFileDropsTheRecord()
    {
        TypedIntoNoteTwo run;
        NoteWindow *note = run.note();
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(2)), recordBytes(2, baseFor("two\r\n"), "twox\r\n"), 3000);
        // Removing the "x" brings the text back to "two", the file's content, so the record has
        // nothing left to hold and must go.
        QTest::keyClick(note->textEdit(), Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(2)), QByteArray("<missing>"), 3000);
    }
};

QTEST_MAIN(TestNoteRecorder)
#include "tst_noterecorder.moc"

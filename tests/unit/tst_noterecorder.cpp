#include "control/mainwindow.h"
#include "control/noterecorder.h"
#include "notes/notefile.h"
#include "notes/notetextedit.h"
#include "tests/support/controlwindow.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/notefiles.h"
#include "tests/support/recoveryrecordfiles.h"
#include "tests/support/standinprogram.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <optional>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Types at the end of the note's text, as a person would after clicking into it.
void typeInto(NoteWindow *note, const QString &text)
{
    NoteTextEdit *edit = note->textEdit();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    // Key events carrying the text, as a keyboard layout delivers letters beyond Latin-1.
    for (const QChar c : text) {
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
        putFile("Note2.TXT", "two\r\n");
        m_window = &m_program.start();
        typeInto(note(), QStringLiteral("x"));
    }
    MainWindow &window() { return *m_window; }
    NoteWindow *note() { return noteSlotsOf(*m_window).existingWindow(2); }

private:
    StandInProgram m_program;
    MainWindow *m_window = nullptr;
};

// What the program writes to standard error while one of these lives. A pipe, not a file, so
// that a file size limit of the test's does not cut it short.
class StandardError final
{
public:
    StandardError()
    {
        QCOMPARE(::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC), 0);
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_pipe[1], 2);
    }
    ~StandardError()
    {
        restore();
        ::close(m_pipe[0]);
    }
    QString text()
    {
        restore();
        QByteArray bytes;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::read(m_pipe[0], chunk, sizeof chunk)) > 0)
            bytes.append(chunk, got);
        return QString::fromUtf8(bytes);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        ::close(m_pipe[1]);
        m_saved = -1;
    }
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
};

// The files written in a folder by the atomic save, in order: each write fills a temporary
// file of its own, ".<name>.pinlets-save-XXXXXX", which is closed before it takes the name.
class WritesInto final
{
public:
    explicit WritesInto(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE);
    }
    ~WritesInto() { ::close(m_fd); }
    // The names written since the last call.
    QStringList names()
    {
        static const QRegularExpression temporary(QStringLiteral("^\\.(.+)\\.pinlets-save-[A-Za-z0-9]{6}$"));
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                const QRegularExpressionMatch match = temporary.match(QString::fromLocal8Bit(event->name));
                if (event->len && match.hasMatch())
                    names << match.captured(1);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

// Note 2 read from its file, with a recorder of its own whose writing thread a test can hold.
class RecordedNoteTwo final
{
public:
    explicit RecordedNoteTwo(const QByteArray &file) : m_recorder((putFile("Note2.TXT", file), m_notes))
    {
        QObject::connect(&m_notes, &NoteSlots::windowCreated, &m_recorder, &NoteRecorder::watch);
        m_notes.restoreSlot(2);
        m_recorder.takeBases();
    }
    ~RecordedNoteTwo() { release(); }
    NoteSlots &notes() { return m_notes; }
    NoteRecorder &recorder() { return m_recorder; }
    NoteWindow *note() { return m_notes.existingWindow(2); }

    // Keeps the writing thread busy until release(): what is asked for meanwhile waits.
    void hold()
    {
        m_recorder.runAfterWrites([this] { m_held.acquire(); });
        m_holding = true;
    }
    void release()
    {
        if (std::exchange(m_holding, false))
            m_held.release();
    }
    // Types and waits until the record of the text is asked for: the recorder's timer for the
    // note starts with the typing, and asks for the record when it runs out.
    void typeAndAskForRecord(const QString &text)
    {
        const QList<QTimer *> timers = m_recorder.findChildren<QTimer *>();
        auto running = [&timers] { return std::any_of(timers.cbegin(), timers.cend(), [](QTimer *t) { return t->isActive(); }); };
        typeInto(note(), text);
        QTRY_VERIFY_WITH_TIMEOUT(running(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 3000);
    }

private:
    WorkingFolder m_folder;
    NoteSlots m_notes;
    NoteRecorder m_recorder;
    QSemaphore m_held;
    bool m_holding = false;
};

} // namespace

class TestNoteRecorder final : public QObject
{
    Q_OBJECT

private slots:
    // A test's notes folder goes at its end, and the next test's may be given its inode.
    void cleanup() { forgetRecords(); }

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
        // Large enough that the note keeps only its text, not the file's bytes beside it.
        const QByteArray large = QByteArray("caf\xe9 \x93quoted\x94 \x80 5 line of a long note\r\n").repeated(4000);
        QTest::newRow("a large note is recorded against the very bytes of its file")
            << large << QStringLiteral(" and new")
            << recordBytes(1, baseFor(large), large.chopped(2) + " and new\r\n");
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
        if (noteFile == "<missing>")
            window.stik();
        typeInto(noteSlotsOf(window).existingWindow(1), typed);
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(1)), record, 3000);
        QCOMPARE(fileBytes("Note1.TXT"), noteFile);
    }

    void signalWithAnUnsavedNote_data()
    {
        // What is typed into the read-only note 3 ("|" waits for the record between two parts),
        // whether records can be written when the signal comes, and what is left and said.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("recordsWritable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("said");
        const QString notSaved = QStringLiteral("Pinlets: Pinlet 3 could not be saved to Note3.TXT (the file is read-only)");
        QTest::newRow("every note saved") << " edit" << false << true << 0 << QByteArray("<missing>") << "";
        QTest::newRow("an edited note that cannot be written")
            << " edit" << true << true << 1 << recordBytes(3, baseFor("locked\r\n"), "locked edit\r\n")
            << notSaved + "; its text is kept in %1 and goes into a note file at the next start.\n";
        QTest::newRow("an unedited note that cannot be written") << "" << true << true << 0 << QByteArray("<missing>") << "";
        QTest::newRow("its record, holding the very text, cannot be written again")
            << " edit|" << true << false << 1 << recordBytes(3, baseFor("locked\r\n"), "locked edit\r\n")
            << notSaved + "; its text is kept in %1 and goes into a note file at the next start.\n";
        QTest::newRow("its record, holding an earlier text, cannot be written again")
            << " edit| more" << true << false << 1 << recordBytes(3, baseFor("locked\r\n"), "locked edit\r\n")
            << notSaved + ", nor kept in %1; a text typed into it earlier is kept there and goes into a note file "
                          "at the next start, what was typed since is lost.\n";
        QTest::newRow("no record holds it and none can be written")
            << " edit" << true << false << 1 << QByteArray("<missing>")
            << notSaved + ", nor kept in %1; its text is lost.\n";
    }
    void signalWithAnUnsavedNote()
    {
        QFETCH(QString, typed);
        QFETCH(bool, readOnly);
        QFETCH(bool, recordsWritable);
        QFETCH(int, status);
        QFETCH(QByteArray, record);
        QFETCH(QString, said);
        StandInProgram program;
        putFile("Note3.TXT", "locked\r\n");
        if (readOnly)
            QVERIFY(QFile::setPermissions("Note3.TXT", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        MainWindow &window = program.start();
        const QStringList parts = typed.split(u'|');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (!parts[i].isEmpty())
                typeInto(noteSlotsOf(window).existingWindow(3), parts[i]);
            if (i + 1 < parts.size()) {
                QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(3)),
                                          recordBytes(3, baseFor("locked\r\n"), ("locked" + parts.mid(0, i + 1).join("")).toUtf8() + "\r\n"),
                                          3000);
            }
        }
        StandardError standardError;
        {
            // A full disk: no record is written any more, nor any note file.
            std::optional<FileSizeLimit> full;
            if (!recordsWritable)
                full.emplace(16);
            window.endWithoutAsking();
        }
        QCOMPARE(standardError.text(), said.isEmpty() ? QString() : said.arg(recordName(3)));
        QCOMPARE(program.end.statuses, QList<int>{status});
        // The kept text is on the disk before the program ends, not later.
        QCOMPARE(fileBytes(recordName(3)), record);
        program.close();
        QCOMPARE(fileBytes(recordName(3)), record);
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray(!typed.isEmpty() && !readOnly ? "locked edit\r\n" : "locked\r\n"));
        QFile::setPermissions("Note3.TXT", QFile::ReadOwner | QFile::WriteOwner);
    }

    // Before a typed note is saved its record takes the very bytes of the save. A cut that
    // then takes the record's removal back leaves a record whose text the note file holds,
    // and the next start drops it instead of making it a note of its own.
    void aCutAfterASaveLeavesNoExtraNote()
    {
        StandInProgram program;
        putFile("Note2.TXT", "two\r\n");
        MainWindow &window = program.start();
        NoteSlots &notes = noteSlotsOf(window);
        typeInto(notes.existingWindow(2), QStringLiteral("x"));
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(2)), recordBytes(2, baseFor("two\r\n"), "twox\r\n"), 3000);
        typeInto(notes.existingWindow(2), QStringLiteral("y"));
        // What the cut would leave: the record as it stands when the note file's new bytes,
        // synced beside it, are about to take its place.
        QByteArray leftByTheCut;
        QByteArray noteBeforeTheCut;
        connect(&notes, &NoteSlots::aboutToReplace, this, [&leftByTheCut, &noteBeforeTheCut](int slot) {
            if (slot == 2) {
                leftByTheCut = fileBytes(recordName(2));
                noteBeforeTheCut = fileBytes("Note2.TXT");
            }
        });
        window.saveWithoutEnding();
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("twoxy\r\n"));
        QCOMPARE(fileBytes(recordName(2)), QByteArray("<missing>"));
        QCOMPARE(noteBeforeTheCut, QByteArray("two\r\n"));
        QCOMPARE(leftByTheCut, recordBytes(2, baseFor("two\r\n"), "twoxy\r\n"));
        program.close();

        putFile(recordName(2), leftByTheCut);
        program.start();
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("<missing>"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("twoxy\r\n"));
        QCOMPARE(recordFiles(), QStringList());
    }

    // Without a records folder the notes are still shown and saved; start-up says once why
    // typing is not kept safe, and no keystroke tries to write a record.
    void withoutARecordsFolderNothingIsRecorded()
    {
        StandInProgram program;
        putFile("Note1.TXT", "one\r\n");
        QVERIFY(QDir().mkpath(QFileInfo(recordsFolder()).path()));
        putFile(recordsFolder(), "not a folder");
        StandardError standardError;
        MainWindow &window = program.start();
        typeInto(noteSlotsOf(window).existingWindow(1), QStringLiteral(" typed"));
        window.saveWithoutEnding();
        QCOMPARE(standardError.text(),
                 QStringLiteral("Pinlets: what is typed into a note is not kept safe from a crash until the note is "
                                "saved: there is no place for its recovery records (%1 is not a folder).\n")
                     .arg(recordsFolder()));
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one typed\r\n"));
        QCOMPARE(fileBytes(recordsFolder()), QByteArray("not a folder"));
    }

    void nothingTypedMakesNoRecord()
    {
        StandInProgram program;
        putFile("Note2.TXT", "two\r\n");
        MainWindow &window = program.start();
        window.keep();
        QVERIFY(saveAllEnded(window));
        noteSlotsOf(window).restoreAllSlots();
        program.close();
        QCOMPARE(recordFiles(), QStringList());
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Note2.TXT"});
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
        QCOMPARE(fileBytes(recordName(2)), QByteArray("<missing>"));
        typeInto(note, QStringLiteral("y"));
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(2)), recordBytes(2, baseFor("twox\r\n"), "twoxy\r\n"), 3000);
    }

    // Records asked for while the writing thread is busy: only the newest of a slot is written.
    void anOvertakenRecordIsNeverWritten_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("two records, the second asked before the first is written")
            << QStringList{"x", "y"} << QStringList{"Note2.rec"}
            << recordBytes(2, baseFor("two\r\n"), "twoxy\r\n");
        QTest::newRow("three records") << QStringList{"x", "y", "z"} << QStringList{"Note2.rec"}
                                       << recordBytes(2, baseFor("two\r\n"), "twoxyz\r\n");
    }
    void anOvertakenRecordIsNeverWritten()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, written);
        QFETCH(QByteArray, record);
        RecordedNoteTwo run("two\r\n");
        WritesInto writes(recordsFolder());
        run.hold();
        for (const QString &text : typed)
            run.typeAndAskForRecord(text);
        run.release();
        run.recorder().waitForWrites();
        QCOMPARE(writes.names(), written);
        QCOMPARE(fileBytes(recordName(2)), record);
    }

    void typingBackToTheFileDropsTheRecord()
    {
        TypedIntoNoteTwo run;
        NoteWindow *note = run.note();
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(2)), recordBytes(2, baseFor("two\r\n"), "twox\r\n"), 3000);
        QTest::keyClick(note->textEdit(), Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(recordName(2)), QByteArray("<missing>"), 3000);
    }

    // Save All of a typed note: its new file waits for the note's record, so while the records'
    // thread is held the save cannot end. The windows go on answering meanwhile; the note stays
    // on the screen with its text and takes no typing until it is saved, and then closes.
    void saveAllAnswersWhileTheNoteIsWritten()
    {
        RecordedNoteTwo run("two\r\n");
        NoteSlots &notes = run.notes();
        typeInto(run.note(), QStringLiteral("x"));
        QList<QList<NoteSlots::Unsaved>> ends;
        connect(&notes, &NoteSlots::savedAndClosed, this, [&ends](const QList<NoteSlots::Unsaved> &unsaved) { ends << unsaved; });
        run.hold();
        notes.saveAndCloseAllInBackground();
        QVERIFY(notes.isSaving());
        bool answered = false;
        QMetaObject::invokeMethod(this, [&answered] { answered = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(answered);
        QCOMPARE(notes.state(2), SlotState::Shown);
        QVERIFY(run.note()->isVisible());
        QVERIFY(run.note()->textEdit()->isReadOnly());
        typeInto(run.note(), QStringLiteral("y"));
        QCOMPARE(run.note()->text(), QStringLiteral("twox"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
        QVERIFY(ends.isEmpty());

        run.release();
        QTRY_VERIFY(!notes.isSaving());
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.first().size(), 0);
        QCOMPARE(notes.state(2), SlotState::Closed);
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("twox\r\n"));
        QCOMPARE(fileBytes(recordName(2)), QByteArray("<missing>"));
    }

    // A command given while Save All is still writing waits for the writes and then finds the
    // saved note closed and its file holding the save.
    void aCommandDuringSaveAllWaitsForIt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");        // note 2 afterwards; empty when closed
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("Restore") << "Restore" << "twox" << QByteArray("twox\r\n");
        QTest::newRow("Delete All") << "Delete All" << "" << QByteArray("<missing>");
        QTest::newRow("the folder's changes taken in") << "changes" << "" << QByteArray("twox\r\n");
        QTest::newRow("another save") << "save" << "" << QByteArray("twox\r\n");
    }
    void aCommandDuringSaveAllWaitsForIt()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(QByteArray, file);
        RecordedNoteTwo run("two\r\n");
        NoteSlots &notes = run.notes();
        typeInto(run.note(), QStringLiteral("x"));
        run.hold();
        notes.saveAndCloseAllInBackground();
        QVERIFY(notes.isSaving());
        // The command below blocks this thread until the writes end; this lets them end.
        std::thread releaser([&run] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            run.release();
        });
        if (command == "Restore") {
            notes.restoreAllSlots();
        } else if (command == "Delete All") {
            for (int slot = 1; slot <= NoteSlots::count; ++slot) {
                notes.closeSlot(slot);
                NoteFile::deleteNoteFile(slot);
            }
        } else if (command == "changes") {
            QCOMPARE(notes.takeOutsideChanges().size(), 0);
        } else {
            QVERIFY(notes.saveSlot(2));
        }
        releaser.join();
        QVERIFY(!notes.isSaving());
        QCOMPARE(notes.state(2), text.isEmpty() ? SlotState::Closed : SlotState::Shown);
        if (!text.isEmpty())
            QCOMPARE(run.note()->text(), text);
        QCOMPARE(fileBytes("Note2.TXT"), file);
    }

    // A note whose file refuses the write comes out of Save All open, and takes typing again.
    void aNoteSaveAllCouldNotWriteTakesTypingAgain()
    {
        RecordedNoteTwo run("two\r\n");
        NoteSlots &notes = run.notes();
        QVERIFY(QFile::setPermissions("Note2.TXT", QFile::ReadOwner));
        typeInto(run.note(), QStringLiteral("x"));
        QList<QList<NoteSlots::Unsaved>> ends;
        connect(&notes, &NoteSlots::savedAndClosed, this, [&ends](const QList<NoteSlots::Unsaved> &unsaved) { ends << unsaved; });
        notes.saveAndCloseAllInBackground();
        QVERIFY(run.note()->textEdit()->isReadOnly());
        QTRY_VERIFY(!notes.isSaving());
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.first().size(), 1);
        QCOMPARE(ends.first().first().slot, 2);
        QCOMPARE(ends.first().first().outcome.failure, TextFile::WriteFailure::ReadOnly);
        QCOMPARE(notes.state(2), SlotState::Shown);
        QVERIFY(!run.note()->textEdit()->isReadOnly());
        typeInto(run.note(), QStringLiteral("y"));
        QCOMPARE(run.note()->text(), QStringLiteral("twoxy"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
        QFile::setPermissions("Note2.TXT", QFile::ReadOwner | QFile::WriteOwner);
    }

    // Another program writes the note's file while the save writes its new bytes beside it,
    // after the save had looked at the file: the new bytes never take the place of that text.
    // The note is saved again: the user's typing goes into the file and the other text into
    // the first free note, or, with nothing typed, the other text stays and the note closes.
    void aFileChangedWhileBeingSavedIsNotWrittenOver_data()
    {
        QTest::addColumn<bool>("inBackground");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("note2");
        QTest::addColumn<QByteArray>("note1");
        QTest::newRow("Save All, typed") << true << "x" << QByteArray("twox\r\n") << QByteArray("theirs\r\n");
        QTest::newRow("Save All, nothing typed") << true << "" << QByteArray("theirs\r\n") << QByteArray("<missing>");
        QTest::newRow("a save on the spot, typed") << false << "x" << QByteArray("twox\r\n") << QByteArray("theirs\r\n");
        QTest::newRow("a save on the spot, nothing typed") << false << "" << QByteArray("theirs\r\n") << QByteArray("<missing>");
    }
    void aFileChangedWhileBeingSavedIsNotWrittenOver()
    {
        QFETCH(bool, inBackground);
        QFETCH(QString, typed);
        QFETCH(QByteArray, note2);
        QFETCH(QByteArray, note1);
        RecordedNoteTwo run("two\r\n");
        NoteSlots &notes = run.notes();
        if (!typed.isEmpty())
            typeInto(run.note(), typed);
        std::atomic<int> replacing = 0;
        connect(&notes, &NoteSlots::aboutToReplace, this, [&replacing](int slot) {
            if (slot == 2 && replacing++ == 0)
                putFile("Note2.TXT", "theirs\r\n");
        }, Qt::DirectConnection);
        if (inBackground) {
            notes.saveAndCloseAllInBackground();
            QTRY_VERIFY(!notes.isSaving());
            QCOMPARE(notes.state(2), SlotState::Closed);
        } else {
            QVERIFY(notes.saveSlot(2));
        }
        QCOMPARE(replacing.load(), typed.isEmpty() ? 1 : 2);
        QCOMPARE(fileBytes("Note2.TXT"), note2);
        QCOMPARE(fileBytes("Note1.TXT"), note1);
        const QList<NoteSlots::OtherTextKept> kept = notes.takeOtherTextsKept();
        QCOMPARE(kept.size(), typed.isEmpty() ? 0 : 1);
        if (!kept.isEmpty()) {
            QCOMPARE(kept.first().slot, 2);
            QCOMPARE(kept.first().otherSlot, 1);
        }
    }
};

QTEST_MAIN(TestNoteRecorder)
#include "tst_noterecorder.moc"

/*
 * Drives numbered note slots and their windows through reading, typing, saving, closing and
 * deleting, and compares the resulting window states, texts and file bytes with expected values. A
 * function ending in _data fills a table, Qt Test then runs its namesake once per row, and QFETCH
 * picks the row's cells by column name. File names are relative, so a test that works with files
 * constructs its WorkingFolder before it puts any of them and before it constructs NoteSlots. The
 * tests share no objects: each builds its own slots or windows, and what passes from step to step
 * is the window's text, the files in the folder and what the slots remember of their last read or
 * save.
 */
#include "notes/notefile.h"
#include "notes/noteslots.h"
#include "notes/notetextedit.h"
#include "notes/notewindowdesign.h"
#include "tests/support/keyboard.h"
#include "tests/support/notefiles.h"
#include "tests/support/scriptedprompter.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

// QTest keeps table cells by meta type, so addColumn and QFETCH work only with types the meta-type
// system knows.
Q_DECLARE_METATYPE(SlotState)

namespace {
// Brings slot 4 into a starting state: closed, hidden (empty) or shown with a text.
void prepare(NoteSlots &notes, SlotState state, const QString &text = {})
{
    // Leaves before window(4) is called: asking for a window creates it, which would turn the
    // closed slot into a hidden one.
    if (state == SlotState::Closed)
        return;
    // The call to window(4) is what makes the slot hidden; the rows that start hidden hold no
    // text, so for them setText passes an empty string.
    notes.window(4)->setText(text);
    // The text goes in first, so the window already holds it when it is shown for the first time.
    if (state == SlotState::Shown)
        notes.show(4);
}

// The columns that set slot 4 up: its starting state, the text it holds then, and the bytes
// of Note4.TXT ("<missing>" for no file).
void addSlotFourColumns()
{
    // SlotFour fetches these three by name, so a rename must be made in both places. Callers add
    // their own columns afterwards, and each row therefore lists its cells in the order state,
    // held text, file, then the caller's.
    QTest::addColumn<SlotState>("before");
    QTest::addColumn<QString>("heldText");
    QTest::addColumn<QByteArray>("file");
}

// Slot 4 in a fresh notes folder, set up as the current row of those columns says.
class SlotFour final
{
public:
    // Works only inside a test function that runs on a table with the three shared columns,
    // because it fetches the current row's cells. Nothing is restored here: a row can start with
    // "edited" in the shown note while the file says "saved".
    SlotFour()
    {
        QFETCH(QString, heldText);
        // The marker means that no file is made. An empty cell is a different case and makes a
        // file of no bytes.
        if (file() != "<missing>")
            putFile("Note4.TXT", file());
        // The slots come into being here, after the file is in place, and emplace hands back the
        // reference that prepare needs.
        prepare(m_notes.emplace(), before(), heldText);
    }
    NoteSlots &notes() { return *m_notes; }
    SlotState before() const
    {
        // QFETCH declares a local variable with the column's name, which hides the method of the
        // same name inside this body.
        QFETCH(SlotState, before);
        return before;
    }
    // Gives the bytes the row started with, not what is on disk now, so a test can compare the two
    // after acting.
    QByteArray file() const
    {
        QFETCH(QByteArray, file);
        return file;
    }

private:
    // Members are built in this order and destroyed in reverse, so the folder outlives the slots
    // that work in it. Swapping the two lines would break that.
    WorkingFolder m_folder;
    // Optional so that construction can wait for the constructor's body, where the row's file is
    // written first.
    std::optional<NoteSlots> m_notes;
};

// Why this system cannot put that kind of thing in a file's place, or nothing when it can:
// root may read a write-only file, and a device may be missing from a container.
QString cannotPlace(const QString &kind)
{
    // Permission bits do not stop root from reading, so the row's arrangement would not be
    // unreadable at all.
    if (kind == "write-only file" && ::geteuid() == 0)
        return QStringLiteral("root may read a write-only file");
    // The word struct is needed, since stat also names the function called below.
    struct stat info {};
    // "link to " is 8 characters long, so mid(8) turns "link to /dev/zero" into "/dev/zero". The
    // prefix is tested first because the cut makes sense for those kinds only. A path that exists
    // but is no character device counts as missing too.
    if (kind.startsWith("link to /dev/") && (::stat(kind.mid(8).toLatin1().constData(), &info) != 0 || !S_ISCHR(info.st_mode)))
        return QStringLiteral("this system has no such device");
    // Callers test for an empty string, so this means that the arrangement can be made.
    return QString();
}

// Puts something this program cannot read in a note file's place.
void placeUnreadable(const QString &kind, const char *name)
{
    // The checks in this helper return from the helper alone. A failure is recorded against the
    // running test, but the caller goes on with its next line.
    if (kind == "FIFO") {
        // Opening a FIFO for reading normally waits until somebody opens it for writing, so code
        // that simply opened the note file would hang here.
        QCOMPARE(::mkfifo(name, 0644), 0);
    } else if (kind == "directory") {
        QCOMPARE(::mkdir(name, 0755), 0);
    } else if (kind.startsWith("link to /dev/")) {
        // The link's target is the text after the 8 characters of "link to ", so "link to
        // /dev/null" points at /dev/null.
        QCOMPARE(::symlink(kind.mid(8).toLatin1().constData(), name), 0);
    } else if (kind == "17 MiB file") {
        // The file has to exist before its size can be set. Growing it fills the rest with zero
        // bytes, up to 17 * 1024 * 1024 = 17825792, without this test having to write them.
        putFile(name, "big");
        QVERIFY(QFile::resize(name, 17 * 1024 * 1024));
    } else if (kind == "write-only file") {
        // The text is written before the mode is cut down to 0200, which leaves the owner the
        // right to write but not to read. A save that merely tried to open the file for writing
        // would therefore succeed and destroy the text.
        putFile(name, "secret\r\n");
        QCOMPARE(::chmod(name, 0200), 0);
    } else {
        // A misspelt kind in a table fails its row instead of leaving the place empty and testing
        // something else.
        QFAIL(qPrintable("no such arrangement: " + kind));
    }
}

// The type, size and mode of what stands at a path, and the first bytes of a regular file,
// so that a test sees whether anything was replaced or written.
QByteArray describePlace(const char *name)
{
    // Two records are needed: lstat describes the entry itself, stat what a link leads to. A link
    // replaced by a regular file shows up in the first, a change to the file behind it in the
    // second.
    struct stat link {};
    struct stat target {};
    if (::lstat(name, &link) != 0)
        return "<missing>";
    // The mode is written in octal with its type bits, so a regular file of 6 bytes with mode 0644
    // begins "100644 6".
    QByteArray text = QByteArray::number(link.st_mode, 8) + " " + QByteArray::number(qint64(link.st_size));
    // Fails for a link that leads nowhere, and the description then ends after the entry's own
    // part. The device number tells one device from another where type and mode are alike.
    if (::stat(name, &target) == 0) {
        text += " -> " + QByteArray::number(target.st_mode, 8) + " " + QByteArray::number(qint64(target.st_size))
            + " " + QByteArray::number(qulonglong(target.st_rdev));
        // The type is tested before anything is opened, since opening a FIFO could block and
        // reading a device might not end. A write-only file fails the access test and is described
        // by type, size and mode alone.
        if (S_ISREG(target.st_mode) && ::access(name, R_OK) == 0) {
            QFile file(QFile::decodeName(name));
            // Hex keeps CR, LF and bytes above 7f visible in a failure message; 64 bytes cover the
            // short texts used here in full.
            if (file.open(QIODevice::ReadOnly))
                text += " " + file.read(64).toHex();
        }
    }
    return text;
}
} // namespace

// Qt Test takes the private slots as tests, apart from those ending in _data, which it calls to
// fill the table of the test they are named after. The class has no data members, so nothing
// carries over from one test to the next through it.
class TestNoteSlots final : public QObject
{
    Q_OBJECT

private slots:
    void askingTheStateCreatesNothing()
    {
        NoteSlots notes;
        // Slots are numbered from 1 up to and including count. The state is asked first, so the
        // second check also shows that asking made no window.
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            QCOMPARE(notes.state(slot), SlotState::Closed);
            QVERIFY(!notes.existingWindow(slot));
        }
    }

    void readingAClosedSlotCreatesItHidden()
    {
        NoteSlots notes;
        // This read creates the window. Reading a text is thus not free of side effects: code that
        // must leave a closed slot closed has to ask for its state first.
        QCOMPARE(notes.text(3), QString());
        QCOMPARE(notes.state(3), SlotState::Hidden);
        QCOMPARE(notes.window(3)->backColour(), QColor(255, 255, 192));
        QCOMPARE(notes.window(3)->textBackColour(), QColor(255, 255, 192));
        // Creating one window must leave its neighbours alone.
        QCOMPARE(notes.state(2), SlotState::Closed);
    }

    // RestoreSlot from every starting state, against every kind of file.
    void restoreSlot_data()
    {
        // The rows follow one rule: a file with text brings the slot to Shown, while a missing or
        // empty one turns Closed into Hidden and otherwise keeps the state. Restoring can empty a
        // shown note but does not hide it.
        addSlotFourColumns();
        QTest::addColumn<SlotState>("after");
        QTest::addColumn<QString>("text");
        const QByteArray missing("<missing>");
        // The final CR LF ends the file and is not part of the text, so "hi" comes out of
        // "hi\r\n".
        QTest::newRow("closed, file with text") << SlotState::Closed << QString() << QByteArray("hi\r\n") << SlotState::Shown << "hi";
        QTest::newRow("closed, missing file") << SlotState::Closed << QString() << missing << SlotState::Hidden << "";
        QTest::newRow("closed, empty file") << SlotState::Closed << QString() << QByteArray() << SlotState::Hidden << "";
        // Taking off the final CR LF leaves nothing, so this counts as empty, whereas the blank in
        // the next row remains and counts as a text.
        QTest::newRow("closed, CR LF only") << SlotState::Closed << QString() << QByteArray("\r\n") << SlotState::Hidden << "";
        QTest::newRow("closed, one blank is a text") << SlotState::Closed << QString() << QByteArray(" \r\n") << SlotState::Shown << " ";
        // Just the last CR LF is taken off; the one between the lines stays in the text.
        QTest::newRow("hidden, file with text") << SlotState::Hidden << QString() << QByteArray("a\r\nb\r\n") << SlotState::Shown << "a\r\nb";
        QTest::newRow("hidden, missing file") << SlotState::Hidden << QString() << missing << SlotState::Hidden << "";
        QTest::newRow("shown with edits, file replaces them") << SlotState::Shown << "edited" << QByteArray("saved\r\n") << SlotState::Shown << "saved";
        QTest::newRow("shown, missing file empties it") << SlotState::Shown << "typed" << missing << SlotState::Shown << "";
        QTest::newRow("shown, empty file empties it") << SlotState::Shown << "typed" << QByteArray() << SlotState::Shown << "";
    }
    void restoreSlot()
    {
        QFETCH(SlotState, after);
        QFETCH(QString, text);
        // Fetches the three shared columns itself, so this function fetches only the two it adds.
        SlotFour slot;
        NoteSlots &notes = slot.notes();
        notes.restoreSlot(4);
        QCOMPARE(notes.state(4), after);
        QCOMPARE(notes.text(4), text);
        // Restoring must not write. For a missing file both sides are the "<missing>" marker, so a
        // file made by the restore would fail here.
        QCOMPARE(fileBytes("Note4.TXT"), slot.file());
    }

    // SaveSlot writes the file only of a shown slot.
    void saveSlot_data()
    {
        addSlotFourColumns();
        QTest::addColumn<QByteArray>("fileAfter");
        const QByteArray missing("<missing>");
        QTest::newRow("shown with text") << SlotState::Shown << "x\r\ny" << missing << QByteArray("x\r\ny\r\n");
        // An empty text still gets its closing CR LF, so a user who empties a shown note replaces
        // "old" with a two-byte file. In the row before, "x\r\ny" gains the same ending.
        QTest::newRow("shown and empty writes CR LF") << SlotState::Shown << "" << QByteArray("old\r\n") << QByteArray("\r\n");
        QTest::newRow("hidden leaves the file") << SlotState::Hidden << "" << QByteArray("old\r\n") << QByteArray("old\r\n");
        QTest::newRow("hidden leaves a missing file missing") << SlotState::Hidden << "" << missing << missing;
        // The file has no final CR LF, so even a rewrite of the same text would show as a
        // difference.
        QTest::newRow("closed leaves the file") << SlotState::Closed << "" << QByteArray("old") << QByteArray("old");
        QTest::newRow("closed leaves a missing file missing") << SlotState::Closed << "" << missing << missing;
    }
    void saveSlot()
    {
        QFETCH(QByteArray, fileAfter);
        SlotFour slot;
        NoteSlots &notes = slot.notes();
        // Success here means that nothing went wrong, not that something was written: the hidden
        // and closed rows also expect it.
        QVERIFY(notes.saveSlot(4));
        QCOMPARE(fileBytes("Note4.TXT"), fileAfter);
        QCOMPARE(notes.state(4), slot.before()); // saving never creates, hides or closes a window
    }

    // A text typed or set anew is written with CR LF for its breaks and at its end. The first
    // three files lack that form, so they come back unchanged only if the note remembers more
    // about its file than the text.
    void unEditedTextGoesBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("LF line breaks") << QByteArray("one\ntwo\n");
        QTest::newRow("lone CR") << QByteArray("one\rtwo");
        QTest::newRow("no final CR LF") << QByteArray("one\r\ntwo");
        QTest::newRow("UTF-8 with a mark, plain ASCII") << QByteArray("\xef\xbb\xbfplain\r\n");
        // The byte c3 opens a two-byte UTF-8 sequence, and an opening bracket cannot continue it.
        // Decoding and encoding again would not be sure to give the same bytes.
        QTest::newRow("UTF-8 with a mark, broken sequence") << QByteArray("\xef\xbb\xbf\xc3(\r\n");
    }
    void unEditedTextGoesBackByteForByte()
    {
        QFETCH(QByteArray, file);
        WorkingFolder folder;
        putFile("Note2.TXT", file);
        NoteSlots notes;
        // Needed before the save: it gives the note the text and the knowledge of the file's
        // bytes, and shows it, without which the save would write nothing.
        notes.restoreSlot(2);
        QCOMPARE(notes.state(2), SlotState::Shown);
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), file);
    }

    // The files a note reads and, left unedited, gives back as they were. The large ones are
    // far past the size from which a note may keep only its text and make the file's bytes
    // again from it: each is a short line repeated, ending as its row says. outside: what
    // another program then leaves in the file, differing from it in one byte where it can.
    void fileAsRead_data()
    {
        // Four tests share this table through their own _data functions, so a row added here runs
        // in each of them. holdsText says whether a restore finds a text and so shows the note;
        // the other rows leave it hidden.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("holdsText");
        QTest::addColumn<QByteArray>("outside");
        // Includes 81, 8d, 8f, 90 and 9d, the five bytes Windows-1252 leaves undefined, which a
        // conversion to text and back could easily lose. The line is 29 bytes long, so 4000 of
        // them make 116000.
        const QByteArray line("caf\xe9 \x80 \x93quoted\x94, \x81\x8d\x8f\x90\x9d \x85\x9f\xc0\xff\r\n");
        const QByteArray big = line.repeated(4000);
        // The line takes 15 bytes, so the row that repeats it 6000 times has 90000 behind the
        // mark. Its last character does not exist in Windows-1252, so this text cannot be kept in
        // that code page.
        const QByteArray utf8Line("caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5\r\n");
        QTest::newRow("Windows-1252 with CR LF") << QByteArray("caf\xe9 \x80\r\n") << true << QByteArray("caf\xe9 \x81\r\n");
        QTest::newRow("Windows-1252 without CR LF") << QByteArray("caf\xe9\r\nline") << true << QByteArray("caf\xe9\r\nlinf");
        QTest::newRow("undefined bytes") << QByteArray("\x81\x8d\x8f\x90\x9d\r\n") << true << QByteArray("\x81\x8d\x8f\x90\x9e\r\n");
        QTest::newRow("C1 and accented bytes") << QByteArray("\x80\x85\x9f\xc0\xe9\xff\r\n") << true << QByteArray("\x80\x85\x9f\xc0\xe9\xfe\r\n");
        // Here the outside version has one byte more, a line feed before the final CR LF, instead
        // of one byte changed.
        QTest::newRow("lone CR") << QByteArray("one\rtwo\r\n") << true << QByteArray("one\rtwo\n\r\n");
        QTest::newRow("UTF-8 behind the mark") << marked(utf8Line) << true << marked("caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa6\r\n");
        QTest::newRow("invalid UTF-8 behind the mark") << QByteArray("\xef\xbb\xbf\xc3(\r\n") << true << QByteArray("\xef\xbb\xbf\xc3)\r\n");
        // A mark with nothing behind it, or with just CR LF, is no text, so these rows leave the
        // note hidden although the file is not empty.
        QTest::newRow("the mark alone") << QByteArray("\xef\xbb\xbf") << false << QByteArray("\xef\xbb\xbfx");
        QTest::newRow("the mark and CR LF") << QByteArray("\xef\xbb\xbf\r\n") << false << QByteArray("\xef\xbb\xbfx\r\n");
        QTest::newRow("empty") << QByteArray() << false << QByteArray("x");
        QTest::newRow("CR LF alone") << QByteArray("\r\n") << false << QByteArray("x\r\n");
        // chopped(3) takes off the last ff together with CR LF, and fe is put in its place. The
        // length stays 116000 and a single byte near the very end differs, so comparing sizes or
        // the beginning of the file would miss the change.
        QTest::newRow("large Windows-1252 with CR LF") << big << true << big.chopped(3) + "\xfe\r\n";
        QTest::newRow("large Windows-1252 with CR LF, one more byte")
            << big + "x\r\n" << true << big + "y\r\n";
        // The two bytes ef bb are followed by the letter c instead of bf, so this is no mark, and
        // both bytes have to survive as text.
        QTest::newRow("large, beginning like the mark") << "\xef\xbb" + big << true << "\xef\xbc" + big;
        QTest::newRow("large Windows-1252 without CR LF") << big.chopped(2) << true << big.chopped(3) + "\xfe";
        // The last line ends in LF alone while the others end in CR LF, so the file's ending
        // cannot be derived from its other breaks.
        QTest::newRow("large, LF at the end") << big.chopped(2) + "\n" << true << big.chopped(2) + "\r";
        QTest::newRow("large UTF-8 behind the mark") << marked(utf8Line.repeated(6000)) << true
                                                     << marked(utf8Line.repeated(6000).chopped(3) + "\xa6\r\n");
        QTest::newRow("large Windows-1252 behind the mark") << marked(big) << true << marked(big.chopped(3) + "\xfe\r\n");
        // The changed byte turns e2 82 ac into e2 82 a2, which is still valid UTF-8. The line has
        // 11 bytes, so 8000 of them make 88000 behind the mark.
        QTest::newRow("large UTF-8 behind the mark, the text Windows-1252 can hold")
            << marked(QByteArray("caf\xc3\xa9 \xe2\x82\xac\r\n").repeated(8000)) << true
            << marked(QByteArray("caf\xc3\xa9 \xe2\x82\xac\r\n").repeated(8000).chopped(3) + "\xa2\r\n");
    }

    // Restored and saved unedited, the file is left as it was; deleted meanwhile, it comes back
    // byte for byte. That save is the program's own and no change from outside.
    void uneditedNoteSavesItsFileAsRead_data() { fileAsRead_data(); }
    void uneditedNoteSavesItsFileAsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, holdsText);
        WorkingFolder folder;
        putFile("Note2.TXT", file);
        NoteSlots notes;
        notes.restoreSlot(2);
        QCOMPARE(notes.state(2), holdsText ? SlotState::Shown : SlotState::Hidden);
        // Compares status and bytes together, so the whole file, mark and line ends included, must
        // be given back as last read.
        QCOMPARE(notes.lastRead(2), std::optional(TextFile::ReadResult{TextFile::ReadStatus::Read, file}));
        // For rows without text the note is hidden, and this save succeeds by writing nothing.
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), file);
        if (holdsText) {
            // With the file gone, its bytes can come only from what the note remembers. Hidden
            // notes are left out because their save would not bring the file back.
            QVERIFY(QFile::remove("Note2.TXT"));
            QVERIFY(notes.saveSlot(2));
            QCOMPARE(fileBytes("Note2.TXT"), file);
            QCOMPARE(notes.lastRead(2), std::optional(TextFile::ReadResult{TextFile::ReadStatus::Read, file}));
        }
        // Neither the deletion followed by the note's own save nor that save itself may be
        // reported as another program's change.
        QVERIFY(notes.takeOutsideChanges().isEmpty());
        QCOMPARE(notes.state(2), holdsText ? SlotState::Shown : SlotState::Hidden);
    }

    // Another program's bytes in the file of an unedited note are not written over by its
    // save, and the note takes them as its file's new text.
    void outsideChangeToAFileAsRead_data() { fileAsRead_data(); }
    void outsideChangeToAFileAsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, holdsText);
        QFETCH(QByteArray, outside);
        WorkingFolder folder;
        putFile("Note2.TXT", file);
        NoteSlots notes;
        notes.restoreSlot(2);
        // Written after the restore, so the note still remembers the old bytes when the save looks
        // at the file.
        putFile("Note2.TXT", outside);
        // Leaving the other program's bytes in place counts as success, not as a failed save.
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), outside);
        // Exactly one change is expected, for slot 2. A note already shown is told to show the
        // file's text; one left hidden, because its file held none, is told to open.
        const QList<std::pair<int, OutsideChange::Step>> expected{
            {2, holdsText ? OutsideChange::Step::ShowFileText : OutsideChange::Step::OpenNote}};
        QCOMPARE(notes.takeOutsideChanges(), expected);
        QCOMPARE(notes.lastRead(2), std::optional(TextFile::ReadResult{TextFile::ReadStatus::Read, outside}));
        // Removing the file and saving again shows which bytes the note now holds as its own. This
        // applies to the rows that began hidden too: the note has taken the text by then and its
        // save writes it.
        QVERIFY(QFile::remove("Note2.TXT"));
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), outside);
    }

    // Typing into a note whose file nobody else changed saves the typing there and keeps no
    // other text aside.
    void editedNoteOverItsFileAsRead_data() { fileAsRead_data(); }
    void editedNoteOverItsFileAsRead()
    {
        QFETCH(QByteArray, file);
        WorkingFolder folder;
        putFile("Note2.TXT", file);
        NoteSlots notes;
        notes.restoreSlot(2);
        // Rows without text leave the note hidden after the restore, and the save of a hidden note
        // would not write the typing.
        notes.show(2);
        NoteTextEdit *edit = notes.window(2)->textEdit();
        edit->moveCursor(QTextCursor::Start);
        typeText(edit, "!");
        QVERIFY(notes.saveSlot(2));
        QVERIFY(notes.takeOtherTextsKept().isEmpty());
        // Looks at slot 1 as well, so that a text put aside under another slot's number would be
        // noticed there.
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("<missing>"));
        // The rest of the file depends on the row's breaks and encoding, so just the typed
        // character is looked for. None of the rows contains one beforehand.
        QVERIFY(fileBytes("Note2.TXT").contains('!'));
    }

    // A closed note still knows what its file held, so that file is not taken for a new one.
    void closedNoteKnowsItsFileAsRead_data() { fileAsRead_data(); }
    void closedNoteKnowsItsFileAsRead()
    {
        QFETCH(QByteArray, file);
        WorkingFolder folder;
        putFile("Note2.TXT", file);
        NoteSlots notes;
        notes.restoreSlot(2);
        // Closes without a save, straight after the restore. The file still has the bytes that
        // were read, so neither a change nor a reopened note may follow.
        notes.closeSlot(2);
        QVERIFY(notes.takeOutsideChanges().isEmpty());
        QCOMPARE(notes.state(2), SlotState::Closed);
        QCOMPARE(fileBytes("Note2.TXT"), file);
    }

    // Someone else changes the file of a shown note after it was read: an untouched note
    // leaves the new content alone, an edited one is saved as the user typed it.
    void outsideChange_data()
    {
        // Each row is a sequence: the file is read, another program changes it, the user may type,
        // and the note is saved.
        QTest::addColumn<QByteArray>("read");     // the file at start-up, "<missing>" for none
        QTest::addColumn<QByteArray>("outside");  // what another program leaves in it
        QTest::addColumn<QString>("typed");       // the user's edit, empty for none
        QTest::addColumn<QByteArray>("after");
        const QByteArray missing("<missing>");
        QTest::newRow("unedited: the changed file wins")
            << QByteArray("mine\r\n") << QByteArray("theirs\r\n") << "" << QByteArray("theirs\r\n");
        QTest::newRow("unedited: a file emptied outside stays empty")
            << QByteArray("mine\r\n") << QByteArray() << "" << QByteArray();
        // The note is read from a missing file and stays empty, so there is nothing of the user's
        // to weigh against the new file.
        QTest::newRow("unedited empty note: a file made outside wins")
            << missing << QByteArray("theirs\r\n") << "" << QByteArray("theirs\r\n");
        // A deletion is not treated like changed content: the note's bytes are written again, with
        // the bare LF they were read with.
        QTest::newRow("unedited: a file deleted outside gets the note back")
            << QByteArray("mine\n") << missing << "" << QByteArray("mine\n");
        // The cursor is at the end of "mine" and the test types a blank before the word, which
        // gives "mine edit" and the closing CR LF.
        QTest::newRow("edited: the edit is saved")
            << QByteArray("mine\r\n") << QByteArray("theirs\r\n") << "edit" << QByteArray("mine edit\r\n");
        QTest::newRow("unedited, file unchanged: written back as it was")
            << QByteArray("mine\n") << QByteArray("mine\n") << "" << QByteArray("mine\n");
    }
    void outsideChange()
    {
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, outside);
        QFETCH(QString, typed);
        QFETCH(QByteArray, after);
        WorkingFolder folder;
        if (read != "<missing>")
            putFile("Note2.TXT", read);
        NoteSlots notes;
        notes.restoreSlot(2);
        // For the row with no file, the restore leaves the slot hidden. Without this call its save
        // would write nothing whatever the outside file held.
        notes.show(2);
        if (outside == "<missing>")
            QVERIFY(QFile::remove("Note2.TXT"));
        else
            putFile("Note2.TXT", outside);
        // The typing comes after the outside change, so the note is edited while the text it was
        // read from is already out of date.
        if (!typed.isEmpty()) {
            NoteTextEdit *edit = notes.window(2)->textEdit();
            edit->moveCursor(QTextCursor::End);
            typeText(edit, " " + typed);
        }
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), after);
    }

    // A note that stays open after its save (as at a logout) goes on from what it saved: a file
    // changed outside after that wins over the untouched note, and a later edit is saved.
    void savedNoteGoesOnFromItsSave_data()
    {
        // Both rows share the first part, in which "mine" becomes "mine edit" and is saved. They
        // differ in whether the user types again after the file has been changed from outside.
        QTest::addColumn<QString>("typedAfter"); // empty for none
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("untouched since the save: the changed file wins") << "" << QByteArray("theirs\r\n");
        QTest::newRow("edited since the save: the edit is saved") << "more" << QByteArray("mine edit more\r\n");
    }
    void savedNoteGoesOnFromItsSave()
    {
        QFETCH(QString, typedAfter);
        QFETCH(QByteArray, after);
        WorkingFolder folder;
        putFile("Note2.TXT", "mine\r\n");
        NoteSlots notes;
        notes.restoreSlot(2);
        // The pointer is used again after the first save, which is valid because saving keeps the
        // window; closing the slot would end that.
        NoteTextEdit *edit = notes.window(2)->textEdit();
        edit->moveCursor(QTextCursor::End);
        typeText(edit, " edit");
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("mine edit\r\n"));
        // From here the note must compare the file with what it saved, "mine edit\r\n", and not
        // with the "mine\r\n" it once read. Its earlier edit no longer counts as unsaved.
        putFile("Note2.TXT", "theirs\r\n");
        if (!typedAfter.isEmpty()) {
            edit->moveCursor(QTextCursor::End);
            typeText(edit, " " + typedAfter);
        }
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), after);
    }

    // A shown note whose file's place holds something that cannot be read is never written
    // through: the save fails with the reason, and the thing in the file's place stays.
    void saveRefusesWhatCannotBeRead_data()
    {
        // The expected reason separates things that are no regular file from regular files that
        // are too large or may not be read.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<TextFile::WriteFailure>("failure");
        QTest::newRow("FIFO") << "FIFO" << TextFile::WriteFailure::NotRegularFile;
        QTest::newRow("directory") << "directory" << TextFile::WriteFailure::NotRegularFile;
        QTest::newRow("link to /dev/null") << "link to /dev/null" << TextFile::WriteFailure::NotRegularFile;
        QTest::newRow("17 MiB file") << "17 MiB file" << TextFile::WriteFailure::TooLarge;
        QTest::newRow("write-only file") << "write-only file" << TextFile::WriteFailure::Unreadable;
    }
    void saveRefusesWhatCannotBeRead()
    {
        QFETCH(QString, kind);
        QFETCH(TextFile::WriteFailure, failure);
        WorkingFolder folder;
        // Asked before anything is placed, so a system that cannot build the arrangement skips the
        // row instead of failing it.
        if (const QString why = cannotPlace(kind); !why.isEmpty())
            QSKIP(qPrintable(why));
        NoteSlots notes;
        // The note gets its text from the program and is never restored, so the save is the first
        // to meet what stands in the file's place.
        notes.window(3)->setText("typed");
        notes.show(3);
        placeUnreadable(kind, "Note3.TXT");
        // Taken after the arrangement is made and before the save, so that any replacement,
        // truncation or change of mode by the save shows in the later comparison.
        const QByteArray before = describePlace("Note3.TXT");
        const TextFile::WriteResult outcome = notes.saveSlot(3);
        QVERIFY(!outcome);
        QCOMPARE(outcome.failure, failure);
        QCOMPARE(describePlace("Note3.TXT"), before);
        // After a failed save the window is the one place that still has the text, so it must not
        // be lost there.
        QCOMPARE(notes.text(3), QString("typed"));
    }

    // Whatever stands in a file's place, restoring ends at once and shows no note for it.
    void restoreWhatCannotBeRead_data()
    {
        // The device here is /dev/zero, whose reading never comes to an end, where /dev/null in
        // the save test would simply read as empty.
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("directory") << "directory";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
        QTest::newRow("17 MiB file") << "17 MiB file";
        QTest::newRow("write-only file") << "write-only file";
    }
    void restoreWhatCannotBeRead()
    {
        QFETCH(QString, kind);
        if (const QString why = cannotPlace(kind); !why.isEmpty())
            QSKIP(qPrintable(why));
        WorkingFolder folder;
        // In place before the slots exist, so the restore has no earlier content to fall back on.
        placeUnreadable(kind, "Note3.TXT");
        const QByteArray before = describePlace("Note3.TXT");
        NoteSlots notes;
        notes.restoreSlot(3);
        // The outcome is the same as for a missing file: the window exists, empty and hidden.
        QCOMPARE(notes.state(3), SlotState::Hidden);
        QCOMPARE(notes.text(3), QString());
        // No value at all, as opposed to an empty one, lets a caller tell an unreadable file from
        // a file without bytes.
        QVERIFY(!NoteFile::readNoteBytes(3).has_value());
        QVERIFY(notes.saveSlot(3)); // a hidden slot writes nothing
        QCOMPARE(describePlace("Note3.TXT"), before);
    }

    // A text set after the read replaces the remembered bytes. The file was "one\n" with a bare
    // LF, and the new text is written in the usual form with CR LF.
    void textReplacedAfterReadingIsSaved()
    {
        WorkingFolder folder;
        putFile("Note2.TXT", "one\n");
        NoteSlots notes;
        notes.restoreSlot(2);
        notes.window(2)->setText("two");
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
    }

    // One edit turns the whole file to CR LF, including the LF between "one" and "two" that the
    // user did not touch. The no-break space and the euro sign are saved as the single
    // Windows-1252 bytes a0 and 80.
    void typedTextIsSavedWithCrLf()
    {
        WorkingFolder folder;
        putFile("Note2.TXT", "one\ntwo");
        NoteSlots notes;
        notes.restoreSlot(2);
        NoteTextEdit *edit = notes.window(2)->textEdit();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        typeText(edit, QString::fromUtf8("three\u00a0\u20ac"));
        QVERIFY(notes.saveSlot(2));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("one\r\ntwo\r\nthree\xa0\x80\r\n"));
    }

    // A text set into a window never shown reads back at once, and is in the text area,
    // with line feeds for its line breaks, once the window is shown.
    void textSetBeforeTheFirstShowAppearsWithIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF") << "one\r\ntwo" << "one\ntwo";
        QTest::newRow("lone CR") << "one\rtwo" << "one\ntwo";
        QTest::newRow("LF") << "one\ntwo" << "one\ntwo";
        // CR LF counts as one break and each lone CR as another, so three breaks come out: two
        // after "one" and one after "two".
        QTest::newRow("CR LF, then a lone CR") << "one\r\n\rtwo\r" << "one\n\ntwo\n";
        QTest::newRow("one line") << "one" << "one";
    }
    void textSetBeforeTheFirstShowAppearsWithIt()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Uses a window of its own without NoteSlots, so no slot or file has a part in the result.
        NoteWindow note(3);
        note.setText(text);
        QCOMPARE(note.text(), text);
        note.show();
        QCOMPARE(note.textEdit()->toPlainText(), shown);
        QVERIFY(!note.textEdit()->isEdited());
        // The text area has line feeds by now, yet text() must still give the breaks as they were
        // set. Otherwise merely showing a note would change what is saved.
        QCOMPARE(note.text(), text);
    }

    // A text the program puts into a note, shown or hidden, at its first show or later, is not
    // typing: only the keys are. The recovery records start their work at the first edit.
    void settingATextIsNoTyping_data()
    {
        // A row's steps are words separated by a comma and a blank, carried out from left to
        // right. The words the test acts on are set, empty, show and hide.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("edits");
        QString manyLines;
        // 400 lines overfill the window, so the rows also cover a text that needs scrolling.
        for (int line = 1; line <= 400; ++line)
            manyLines += QStringLiteral("line %1 of a note longer than its window\r\n").arg(line);
        QTest::newRow("set before the first show") << "set, show" << "one\r\ntwo" << "" << 0;
        QTest::newRow("set before the first show, more than a screenful") << "set, show" << manyLines << "" << 0;
        QTest::newRow("set into the shown note") << "show, set" << "one\r\ntwo" << "" << 0;
        QTest::newRow("set into the shown note, more than a screenful") << "show, set" << manyLines << "" << 0;
        QTest::newRow("set into a note hidden after its first show") << "show, hide, set, show" << "one" << "" << 0;
        QTest::newRow("emptied while shown") << "set, show, empty" << "one" << "" << 0;
        QTest::newRow("set before the first show, then a key typed") << "set, show" << "one" << "!" << 1;
        QTest::newRow("set into the shown note, then two keys typed") << "show, set" << manyLines << "!?" << 2;
    }
    void settingATextIsNoTyping()
    {
        QFETCH(QString, steps);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(int, edits);
        NoteWindow note(3);
        // Connected before the first step, so a signal sent by setText or show would be counted as
        // well.
        QSignalSpy edited(&note, &NoteWindow::textEdited);
        for (const QString &step : steps.split(QStringLiteral(", "))) {
            if (step == "set")
                note.setText(text);
            else if (step == "empty")
                note.setText(QString());
            else if (step == "show")
                note.show();
            else if (step == "hide")
                note.hide();
        }
        if (!typed.isEmpty()) {
            // Typing starts at the end of the text, which is why the expected text further down is
            // simply text + typed.
            note.textEdit()->setFocus();
            note.textEdit()->moveCursor(QTextCursor::End);
            typeText(note.textEdit(), typed);
        }
        // One signal per key is expected: "!?" gives 2, and setting or emptying a text gives 0.
        QCOMPARE(edited.count(), edits);
        // The signal's argument is the slot number the window was built with.
        for (const QList<QVariant> &signal : std::as_const(edited))
            QCOMPARE(signal.at(0).toInt(), 3);
        QCOMPARE(note.textEdit()->isEdited(), edits > 0);
        // A row whose last step empties the note must end with no text. In the row with many lines
        // the two keys land behind the final CR LF, on a line of their own.
        QCOMPARE(note.text(), steps.endsWith("empty") ? QString() : text + typed);
    }

    void textSetIntoAShownNoteIsInItsTextAreaAtOnce()
    {
        NoteWindow note(3);
        note.setText("first");
        note.show();
        note.setText("two\r\nlines");
        QCOMPARE(note.textEdit()->toPlainText(), QString("two\nlines"));
        note.hide();
        // After its first show the window is treated alike whether visible or hidden: the new text
        // is in the text area at once and does not wait for the next show.
        note.setText("hidden again");
        QCOMPARE(note.textEdit()->toPlainText(), QString("hidden again"));
    }

    // A text area that is not a note's may be painted or read without being shown.
    void textAreaOfNoNoteTakesItsTextAtOnce()
    {
        NoteTextEdit edit;
        edit.setText("one\r\ntwo");
        // The two readings differ on purpose: toPlainText gives the area's line feeds, text() the
        // CR LF that was set.
        QCOMPARE(edit.toPlainText(), QString("one\ntwo"));
        QCOMPARE(edit.text(), QString("one\r\ntwo"));
    }

    // The second setText must cancel the first even though neither has been on screen; if an empty
    // text were taken for no text set, "gone" would appear at the show.
    void textEmptiedBeforeTheFirstShowStaysEmpty()
    {
        NoteWindow note(3);
        note.setText("gone");
        note.setText(QString());
        note.show();
        QCOMPARE(note.textEdit()->toPlainText(), QString());
        QCOMPARE(note.text(), QString());
    }

    // After typing, the text is no longer the one that was set, but the break that came in as CR
    // LF must still read back as CR LF.
    void typingAfterTheFirstShowEditsTheTextSetBefore()
    {
        NoteWindow note(3);
        note.setText("one\r\ntwo");
        note.show();
        note.textEdit()->moveCursor(QTextCursor::End);
        typeText(note.textEdit(), "!");
        QVERIFY(note.textEdit()->isEdited());
        QCOMPARE(note.text(), QString("one\r\ntwo!"));
    }

    // These two characters have no place in Windows-1252, so the save has to store them in another
    // form that the restore can recognise. The slot is closed in between, so the text compared at
    // the end comes from the file and not from the window.
    void typedTextBeyondTheCodePageIsKept()
    {
        WorkingFolder folder;
        NoteSlots notes;
        notes.show(1);
        typeText(notes.window(1)->textEdit(), QString::fromUtf8("\u65e5\u672c"));
        QVERIFY(notes.saveSlot(1));
        notes.closeSlot(1);
        notes.restoreSlot(1);
        QCOMPARE(notes.text(1), QString::fromUtf8("\u65e5\u672c"));
    }

    void failedSaveLeavesTheFileAndSaysWhy()
    {
        WorkingFolder folder;
        putFile("Note5.TXT", "kept\r\n");
        // Made read-only after its content is written and before the restore, which can still read
        // it.
        QFile::setPermissions("Note5.TXT", QFile::ReadOwner);
        NoteSlots notes;
        notes.restoreSlot(5);
        // Without a changed text, the save would have no new content to put into the file, and the
        // write-only-on-change path would not be tested.
        notes.window(5)->setText("changed");
        const TextFile::WriteResult outcome = notes.saveSlot(5);
        QVERIFY(!outcome);
        QCOMPARE(outcome.failure, TextFile::WriteFailure::ReadOnly);
        QCOMPARE(fileBytes("Note5.TXT"), QByteArray("kept\r\n"));
        // The note stays open after the failure, so the user still has the text that could not be
        // saved.
        QCOMPARE(notes.state(5), SlotState::Shown);
    }

    void closeDropsTextAndColour()
    {
        WorkingFolder folder;
        NoteSlots notes;
        notes.window(6)->setText("gone");
        notes.window(6)->setBackColour(Qt::white);
        notes.show(6);
        notes.closeSlot(6);
        QCOMPARE(notes.state(6), SlotState::Closed);
        notes.closeSlot(6); // closing a closed slot does nothing
        // Reading the text creates a new window for the closed slot, so an empty text and the
        // default colour below show that nothing of the old window was kept.
        QCOMPARE(notes.text(6), QString());
        QCOMPARE(notes.window(6)->backColour(), QColor(255, 255, 192));
        // Closing does not save: the slot was shown and had a text, yet no file may appear.
        QVERIFY(!QFile::exists("Note6.TXT"));
    }

    void restoreAllShowsInSlotOrder()
    {
        WorkingFolder folder;
        // Slot 7's file is written before slot 2's, so the expected order 2, 7 cannot come from
        // the order in which the files were made.
        putFile("Note7.TXT", "seven\r\n");
        putFile("Note2.TXT", "two\r\n");
        NoteSlots notes;
        QList<int> shownOrder;
        struct ShowSpy : QObject
        {
            QList<int> *order;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // The cast holds because the filter is installed on nothing but the NoteWindow
                // objects handed over by windowCreated.
                if (event->type() == QEvent::Show)
                    order->append(static_cast<NoteWindow *>(watched)->slot());
                // Returning false lets the event go on to the window; true would swallow it and
                // disturb the showing that is being watched.
                return false;
            }
        } spy;
        spy.order = &shownOrder;
        // Connected before the restore and run when a window is created, which comes before its
        // first show, so no show event is missed. The spy is also the context object, so the
        // connection ends with it.
        connect(&notes, &NoteSlots::windowCreated, &spy, [&spy](NoteWindow *window) { window->installEventFilter(&spy); });
        notes.restoreAllSlots();
        QCOMPARE(shownOrder, (QList<int>{2, 7}));
        // The slots without a file are created too, but stay hidden.
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(notes.state(slot), (slot == 2 || slot == 7) ? SlotState::Shown : SlotState::Hidden);
    }

    void creationIsAnnouncedForEveryNewWindow()
    {
        NoteSlots notes;
        QList<int> created;
        QObject listener;
        connect(&notes, &NoteSlots::windowCreated, &listener, [&created](NoteWindow *window) { created << window->slot(); });
        notes.window(1);
        // The second request finds the window already there and must not announce it again.
        notes.window(1);
        notes.closeSlot(1);
        // Reading a text creates the window that was closed, which accounts for the second 1 in
        // the list.
        notes.text(1);
        QCOMPARE(created, (QList<int>{1, 1}));
    }

    // Several listeners hear of a window before whoever asked for it goes on, each while its
    // context object lives.
    void everyLivingListenerRunsBeforeTheWindowIsHandedOut()
    {
        NoteSlots notes;
        QStringList heard;
        QObject lasting;
        auto brief = std::make_unique<QObject>();
        // Context objects tie each connection to a lifetime. The listener also sets a text, so
        // that the caller's own result below reveals whether it ran in time.
        connect(&notes, &NoteSlots::windowCreated, &lasting, [&heard](NoteWindow *window) {
            heard << QStringLiteral("lasting %1").arg(window->slot());
            window->setText(QStringLiteral("set by a listener"));
        });
        connect(&notes, &NoteSlots::windowCreated, brief.get(),
                [&heard](NoteWindow *window) { heard << QStringLiteral("brief %1").arg(window->slot()); });
        // This single call creates the window, runs both listeners and only then reads the text;
        // an empty result would mean that the window was handed out too early.
        QCOMPARE(notes.text(4), QString("set by a listener"));
        // Destroying the context object cuts its connection, so slot 7 is heard by the lasting
        // listener alone.
        brief.reset();
        notes.window(7);
        QCOMPARE(heard, (QStringList{"lasting 4", "brief 4", "lasting 7"}));
    }

    void deleteButtonClosesAndDeletesOnlyItsNote()
    {
        WorkingFolder folder;
        for (int slot : {3, 4})
            putFile(NoteFile::noteFileName(slot), "note\r\n");
        putFile("Note12.TXT", "c\r\n");
        NoteSlots notes;
        notes.restoreAllSlots();
        // The edit differs from the file, so the button is tried on a note with something unsaved:
        // note and file must both go.
        notes.window(3)->setText("unsaved edit");
        QTest::mouseClick(notes.window(3)->deleteButton(), Qt::LeftButton);
        QCOMPARE(notes.state(3), SlotState::Closed);
        QVERIFY(!QFile::exists("Note3.TXT"));
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("note\r\n"));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("c\r\n"));
        QCOMPARE(notes.state(4), SlotState::Shown);
        QCOMPARE(notes.text(4), QString("note"));
    }

    void deleteOnANeverSavedNote()
    {
        WorkingFolder folder;
        // Stands ready before the click so that any notice or question would be recorded. Having
        // no file to delete is not worth a message.
        ScriptedPrompter prompter;
        NoteSlots notes;
        notes.show(8);
        QTest::mouseClick(notes.window(8)->deleteButton(), Qt::LeftButton);
        QCOMPARE(notes.state(8), SlotState::Closed);
        QVERIFY(prompter.notices.isEmpty() && prompter.questions.isEmpty());
    }

    // The design table of the ten windows, written out here in twips: place and size, the
    // Delete button's and the push-pin's left edges, which frame line is grey and which
    // Delete button wears the pad colour.
    void windowDesign_data()
    {
        // A twip is 1/1440 inch, so at 96 dots an inch 15 twips make one pixel and 3030 x 1950
        // becomes 202 x 130. The QRect is just a carrier for left, top, width and height in twips.
        // In each row the push-pin starts 360 twips left of the Delete button.
        QTest::addColumn<int>("slot");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<int>("deleteLeft");
        QTest::addColumn<int>("pictureLeft");
        QTest::addColumn<bool>("greyFrame");
        QTest::addColumn<bool>("padButton");
        QTest::newRow("window 1, left of the screen, pad-coloured button")
            << 1 << QRect(-75, 1455, 3030, 1950) << 1200 << 840 << false << true;
        QTest::newRow("window 2") << 2 << QRect(15, 3990, 3030, 1950) << 1320 << 960 << false << false;
        QTest::newRow("window 3, left of the screen")
            << 3 << QRect(-15, 6450, 3030, 1950) << 1320 << 960 << false << false;
        QTest::newRow("window 4, 3015 wide") << 4 << QRect(3075, 1455, 3015, 1950) << 1320 << 960 << false << false;
        QTest::newRow("window 5") << 5 << QRect(3150, 3960, 3030, 1950) << 1320 << 960 << false << false;
        QTest::newRow("window 6") << 6 << QRect(3165, 6465, 3030, 1950) << 1200 << 840 << false << false;
        QTest::newRow("window 7") << 7 << QRect(6225, 1440, 3030, 1950) << 1200 << 840 << false << false;
        QTest::newRow("window 8, 1935 high") << 8 << QRect(6315, 3945, 3030, 1935) << 1200 << 840 << false << false;
        QTest::newRow("window 9") << 9 << QRect(6375, 6465, 3030, 1950) << 1440 << 1080 << false << false;
        QTest::newRow("window 10, grey frame") << 10 << QRect(9375, 1425, 3030, 1950) << 1320 << 960 << true << false;
    }
    void windowDesign()
    {
        QFETCH(int, slot);
        QFETCH(QRect, twips);
        QFETCH(int, deleteLeft);
        QFETCH(int, pictureLeft);
        QFETCH(bool, greyFrame);
        QFETCH(bool, padButton);
        NoteSlots notes;
        NoteWindow *note = notes.window(slot);
        QCOMPARE(note->objectName(), QString("FrmNote%1").arg(slot));
        QCOMPARE(note->windowTitle(), QString("Pinlet Note %1").arg(slot));
        QVERIFY(note->windowFlags() & Qt::FramelessWindowHint);
        // The expected geometry goes through the same conversion from twips, so the test compares
        // design values and does not depend on a particular pixel size.
        QCOMPARE(note->geometry(), Twips::toScreenRect(twips.x(), twips.y(), twips.width(), twips.height()));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(note->minimumSize(), note->maximumSize());
        QCOMPARE(note->textEdit()->objectName(), QString("txtNote%1").arg(slot));
        QCOMPARE(note->textEdit()->geometry(), Twips::toScreenRect(120, 240, 2775, 1575));
        QCOMPARE(note->deleteButton()->text(), QString("Delete"));
        QCOMPARE(note->deleteButton()->geometry(), Twips::toScreenRect(deleteLeft, 0, 615, 255));
        // Found by its object name, so renaming the picture would make the search return null;
        // that is checked before the pointer is used.
        auto *pin = note->findChild<QWidget *>("Image1");
        QVERIFY(pin);
        QCOMPARE(pin->geometry(), Twips::toScreenRect(pictureLeft, 0, 480, 480));
        const QColor button = note->deleteButton()->palette().color(QPalette::Button);
        // Compares two truth values, so a button with the pad colour in the wrong window fails
        // just as a missing one does in window 1.
        QCOMPARE(button == QColor(255, 255, 192), padButton);
        QCOMPARE(note->backColour(), QColor(255, 255, 192));
        QCOMPARE(note->textBackColour(), QColor(255, 255, 192));
        QCOMPARE(note->text(), QString());

        // The frame line, 3015 x 1935 from the corner, as the window paints it.
        const QImage image = note->grab().toImage();
        const QRect frame = Twips::toScreenRect(0, 0, 3015, 1935);
        // Where the frame is not grey, it takes the window's text colour from the palette.
        const QColor line = greyFrame ? QColor(128, 128, 128) : note->palette().color(QPalette::WindowText);
        // The two samples are taken in the middle of the left and the bottom edge, away from the
        // corners. With 15 twips to a pixel the frame is 201 x 129, so they lie at (0, 64) and
        // (100, 128).
        QCOMPARE(image.pixelColor(0, frame.height() / 2), line);
        QCOMPARE(image.pixelColor(frame.width() / 2, frame.bottom()), line);
    }

    // Reads the design table directly, without windows or conversion to pixels, so a wrong entry
    // can be told apart from a wrong use of it. The values picked are those that stand out:
    // negative left edges, the narrower and the lower window, and the one grey frame.
    void tableValues()
    {
        QCOMPARE(NoteDesign::forSlot(1).left, -75);
        QCOMPARE(NoteDesign::forSlot(3).left, -15);
        QCOMPARE(NoteDesign::forSlot(4).width, 3015);
        QCOMPARE(NoteDesign::forSlot(8).height, 1935);
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(NoteDesign::forSlot(slot).greyFrame, slot == 10);
    }
};

// Supplies main with the application object that widgets need. The moc output is included
// afterwards because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestNoteSlots)
#include "tst_noteslots.moc"

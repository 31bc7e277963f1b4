/*
 * Checks the recovery records that hold typed note text: their bytes, the private folder they lie
 * in, their replay into note files, and the takeover of records from a .pinlets folder among the
 * notes. Tests make a WorkingFolder first and then use relative names such as Note2.TXT. Table
 * rows describe the disk in short text codes; putEntry and putEntries turn these into files, and
 * contentOf, noteFiles and otherEntries turn the disk back into the codes for comparing. Names
 * that hold a time and random characters are compared as patterns.
 */
#include "notes/oldrecordfolder.h"
#include "notes/recordformat.h"
#include "notes/recordreplay.h"
#include "notes/recordstore.h"
#include "tests/support/notefiles.h"
#include "tests/support/recoveryrecordfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file in the records folder: its name (a pattern, in what a test expects) and its bytes,
// or "<fifo>", "<folder>", "<N MB>" for what is no small plain file.
struct RecordFile
{
    // A plain name works as a pattern too: "Note2.rec" matches itself, its dot standing for any
    // character.
    QString name;
    QByteArray bytes;
};
using RecordFiles = QList<RecordFile>;

// Another user, for the rows only root can set up.
constexpr uid_t otherUser = 65534;

// Any kept name the program gives: the time and six random letters or digits.
QString keptName(int slot)
{
    // For slot 2 this matches kept-Note2-20240102-030405-abc123.rec.
    return QStringLiteral("kept-Note%1-\\d{8}-\\d{6}-[a-z0-9]{6}\\.rec").arg(slot);
}
// The same shape as a kept name, but the prefix decides what a later start does: kept records are
// tried again, unreadable ones are left alone.
QString unreadableName(int slot)
{
    return QStringLiteral("unreadable-Note%1-\\d{8}-\\d{6}-[a-z0-9]{6}\\.rec").arg(slot);
}

// A live record of a note read from `read` and typed into until it held `typed`.
RecordFile live(int slot, const QByteArray &read, const QByteArray &typed)
{
    // The base stands for the text in the note file when the note was read. Replay compares it
    // with the file to see whether the file changed since.
    return {QStringLiteral("Note%1.rec").arg(slot), recordBytes(slot, baseFor(read), typed)};
}

// What stands at a path, without opening a FIFO or reading a huge file.
QByteArray contentOf(const QString &path)
{
    // lstat does not follow links, so a link shows up as one even when its target is a plain file
    // or does not exist.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "<missing>";
    // The types are sorted out before any read, since opening a FIFO would wait for a writer and
    // hang the test.
    if (S_ISFIFO(info.st_mode))
        return "<fifo>";
    if (S_ISDIR(info.st_mode))
        return "<folder>";
    if (S_ISLNK(info.st_mode))
        return "<link to " + QFile::encodeName(QFile::symLinkTarget(path)) + ">";
    // A size of 104857600 bytes divided by 1024 * 1024 gives "<100 MB>". A file of exactly 1 MB or
    // less is read and compared byte for byte.
    if (info.st_size > 1024 * 1024)
        return "<" + QByteArray::number(info.st_size / (1024 * 1024)) + " MB>";
    return fileBytes(path);
}

// Makes what contentOf reports, for the codes the rows use as input. "<missing>" and link codes
// are not understood and would be written as plain bytes. A failed check in this helper returns
// from the helper alone; the calling test goes on, already marked as failed.
void putEntry(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    if (bytes == "<fifo>") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (bytes == "<folder>") {
        QVERIFY(QDir().mkpath(path));
    } else if (bytes.endsWith(" MB>")) {
        // The file is made empty and then extended by truncate, so no 100 MB of data are written.
        putFile(path, {});
        // In "<100 MB>" the blank is at index 4, so mid(1, 3) takes "100", which becomes 104857600
        // bytes.
        QCOMPARE(::truncate(native.constData(), bytes.mid(1, bytes.indexOf(' ') - 1).toLongLong() * 1024 * 1024), 0);
    } else {
        putFile(path, bytes);
    }
}

// The words are part of the expected outcomes in the replay rows. With no default case, a compiler
// can warn when a new problem has no text here.
QString problemText(RecordStore::ReadProblem problem)
{
    switch (problem) {
    case RecordStore::ReadProblem::None:
        return QStringLiteral("none");
    case RecordStore::ReadProblem::Missing:
        return QStringLiteral("missing");
    case RecordStore::ReadProblem::NotAFile:
        return QStringLiteral("not a file");
    case RecordStore::ReadProblem::TooLarge:
        return QStringLiteral("too large");
    case RecordStore::ReadProblem::Unreadable:
        return QStringLiteral("unreadable");
    case RecordStore::ReadProblem::Damaged:
        return QStringLiteral("damaged");
    }
    return {};
}

// "2 own", "2 into 1", "2 kept kept-Note2-….rec", as the rows spell outcomes.
QString outcomeText(const RecordReplay::Replayed &r)
{
    using Outcome = RecordReplay::Replayed::Outcome;
    const QString slot = QString::number(r.slot);
    const QFileInfo where(r.record);
    // A record inside the records folder is shown by its bare name, which the patterns can match.
    // One anywhere else gets a prefix and its full path, so it fails the comparison and shows
    // where it went.
    const QString record = where.path() == recordsFolder() ? where.fileName() : "elsewhere: " + r.record;
    switch (r.outcome) {
    case Outcome::IntoOwnFile:
        return slot + " own";
    case Outcome::IntoFreeSlot:
        // The first number is the slot the record belongs to, the second the note file that took
        // the text: "2 into 4" wrote to Note4.TXT.
        return slot + " into " + QString::number(r.target);
    case Outcome::AlreadyInNote:
        return slot + " already in " + QString::number(r.target);
    case Outcome::Discarded:
        return slot + " discarded";
    case Outcome::Kept:
        return slot + " kept " + record;
    case Outcome::Unreadable:
        return slot + " unreadable, " + problemText(r.problem) + ", " + record;
    }
    return {};
}

// Keeps the order of the replay, so the rows check the order in which records were dealt with as
// well as their outcomes.
QStringList outcomesOf(const QList<RecordReplay::Replayed> &done)
{
    QStringList texts;
    for (const RecordReplay::Replayed &r : done)
        texts << outcomeText(r);
    return texts;
}

// Each text matches its pattern, whole.
bool allMatch(const QStringList &texts, const QStringList &patterns)
{
    // Comes first, as the loop uses one index for both lists.
    if (texts.size() != patterns.size())
        return false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Without the anchors "2 into 1" would also match "2 into 10".
        if (!QRegularExpression(QRegularExpression::anchoredPattern(patterns[i])).match(texts[i]).hasMatch())
            return false;
    }
    return true;
}

// The note files present, "slot:bytes".
QByteArrayList noteFiles()
{
    QByteArrayList files;
    // Goes two slots past the program's ten, so a text written to Note11.TXT or Note12.TXT by
    // mistake would show up.
    for (int slot = 1; slot <= 12; ++slot) {
        const QByteArray bytes = contentOf(QStringLiteral("Note%1.TXT").arg(slot));
        if (bytes != "<missing>")
            files << QByteArray::number(slot) + ":" + bytes;
    }
    return files;
}

// "2:old\r\n" puts "old\r\n" into Note2.TXT, and "3:" makes an empty Note3.TXT. The first colon
// ends the number, so the text may hold colons. The codes of putEntry work here too: "1:<folder>"
// puts a folder in the place of Note1.TXT.
void putNoteFiles(const QByteArrayList &files)
{
    for (const QByteArray &entry : files) {
        const qsizetype colon = entry.indexOf(':');
        putEntry(QStringLiteral("Note%1.TXT").arg(entry.left(colon).toInt()), entry.mid(colon + 1));
    }
}

// Compares names first and then contents by position, so a row has to list its files in the order
// that recordFiles() returns them. A differing count stops at the names, before the loop uses the
// index.
void compareRecords(const RecordFiles &expected)
{
    const QStringList names = recordFiles();
    QStringList patterns;
    for (const RecordFile &file : expected)
        patterns << file.name;
    QVERIFY2(allMatch(names, patterns), qPrintable(names.join(u' ') + " is not " + patterns.join(u' ')));
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(contentOf(recordsFolder() + u'/' + names[i]), expected[i].bytes);
}

// Everything in the notes folder but its note files, "path=bytes", "path/" for a folder and
// "path->target" for a link, sorted.
QByteArrayList otherEntries()
{
    QByteArrayList entries;
    // Hidden is needed for .pinlets, System for FIFOs and links without a target. Links to folders
    // are not entered, so what a link leads to is listed once, under its real path.
    QDirIterator it(QStringLiteral("."), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Matches note files at the top level alone; a Note2.TXT in a subfolder is still listed.
    static const QRegularExpression noteFile(QStringLiteral("^\\./Note\\d+\\.TXT$"));
    while (it.hasNext()) {
        const QString path = it.next();
        if (noteFile.match(path).hasMatch())
            continue;
        const QFileInfo info(path);
        // Cuts off the "./" that the iterator puts before each path.
        const QByteArray name = QFile::encodeName(path.mid(2));
        // Has to come before isDir(), which follows links and would report a linked folder as a
        // folder. Only the last part of the target is kept: a link made as "../../mine.rec" comes
        // back as "->mine.rec".
        if (info.isSymLink())
            entries << name + "->" + QFile::encodeName(info.symLinkTarget().section(u'/', -1));
        else if (info.isDir())
            entries << name + "/";
        else
            entries << name + "=" + contentOf(path);
    }
    // The iterator promises no order. Rows have to list their entries in byte order to match.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// "path=bytes", "path/" and "path->target" entries, made inside the notes folder.
void putEntries(const QByteArrayList &entries)
{
    for (const QByteArray &entry : entries) {
        // The form is read from the entry itself: a slash at the end means a folder, "->" with no
        // "=" before it a link, and the rest are files. An arrow inside a file's bytes therefore
        // stays text, but a file whose bytes end in a slash cannot be written this way.
        if (entry.endsWith('/')) {
            QVERIFY(QDir().mkpath(QFile::decodeName(entry)));
        } else if (const qsizetype arrow = entry.indexOf("->"); arrow > 0 && !entry.left(arrow).contains('=')) {
            QVERIFY(QDir().mkpath(QFileInfo(QFile::decodeName(entry.left(arrow))).path()));
            // The target is stored as given and is relative to the link's own folder: from
            // .pinlets/recovery, "../../mine.rec" leads to mine.rec beside the notes.
            QCOMPARE(::symlink(entry.mid(arrow + 2).constData(), entry.left(arrow).constData()), 0);
        } else {
            // The first equals sign ends the path, so the bytes may hold more of them.
            const qsizetype equals = entry.indexOf('=');
            const QString path = QFile::decodeName(entry.left(equals));
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            putEntry(path, entry.mid(equals + 1));
        }
    }
}

bool isRoot()
{
    // The effective user is the one the system asks about when a file is given to another owner.
    return ::geteuid() == 0;
}

} // namespace

// QTest::addColumn needs these types known to the meta-object system. The macro has to stand
// outside any namespace, which is why the unnamed one is closed before it and opened again after.
Q_DECLARE_METATYPE(RecordFile)
Q_DECLARE_METATYPE(RecordFiles)

namespace {

// When the working folder was made, as "seconds.nanoseconds", where the file system keeps it.
QByteArray bornOfWorkingFolder()
{
    struct statx info {};
    // Three ways to have no birth time: the call fails, the mask says the field was not filled in,
    // or the time is zero. All of them give an empty result, which folderNote and the test of a
    // gone folder check for.
    if (::statx(AT_FDCWD, ".", 0, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME) || info.stx_btime.tv_sec == 0)
        return {};
    // The nanoseconds are padded to nine digits, so 5 seconds and 42 nanoseconds read
    // "5.000000042" and not "5.42".
    return QByteArray::number(qint64(info.stx_btime.tv_sec)) + '.'
           + QByteArray::number(info.stx_btime.tv_nsec).rightJustified(9, '0');
}

// The records folder's "folder" file for the working folder at path.
QByteArray folderNote(const QByteArray &path)
{
    // One line with the path, then a line "born" with the time; the second is left out where the
    // file system keeps no birth time.
    const QByteArray born = bornOfWorkingFolder();
    return path + '\n' + (born.isEmpty() ? QByteArray() : "born " + born + '\n');
}

} // namespace

class TestRecoveryRecords final : public QObject
{
    Q_OBJECT

private slots:
    // A test's notes folder goes at its end, and the next test's may be given its inode.
    void cleanup() { forgetRecords(); }

    void format_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("noteBytes");
        QTest::addColumn<QByteArray>("record");
        // The length counts bytes with the line end: "typed" and CR LF make 7. The base "nothing"
        // stands in place of a hash for a note that had no text before.
        QTest::newRow("a new note") << 3 << QByteArray("nothing") << QByteArray("typed\r\n")
                                    << QByteArray("Pinlets recovery record\nslot 3\nbased-on nothing\nlength 7\n"
                                                  "sha256 482fbe59f938d84e58f119c7107f1590b6d7072482e1c0206e5bce3b9218afea\n"
                                                  "\ntyped\r\n");
        // An emptied note is CR LF and not zero bytes, so its length is 2. The header ends with an
        // empty line, and the note's own CR LF follows it.
        QTest::newRow("an emptied note of slot 10")
            << 10 << QByteArray("117c5d6a0f57e8e25b4b29cfd7db1d73c3c5e5dbf67fbcb33d218bc295c32d25")
            << QByteArray("\r\n")
            << QByteArray("Pinlets recovery record\nslot 10\n"
                          "based-on 117c5d6a0f57e8e25b4b29cfd7db1d73c3c5e5dbf67fbcb33d218bc295c32d25\nlength 2\n"
                          "sha256 7eb70257593da06f682a3ddda54a9d260d4fc514f645237f5ca74b08f8da61a6\n\n\r\n");
        // Nine characters and CR LF make the length of 11.
        QTest::newRow("text with blank lines of its own")
            << 1 << QByteArray("117c5d6a0f57e8e25b4b29cfd7db1d73c3c5e5dbf67fbcb33d218bc295c32d25")
            << QByteArray("old typed\r\n")
            << QByteArray("Pinlets recovery record\nslot 1\n"
                          "based-on 117c5d6a0f57e8e25b4b29cfd7db1d73c3c5e5dbf67fbcb33d218bc295c32d25\nlength 11\n"
                          "sha256 c8ebe4ae74b14d9346918f87e73995d4a1948c8aa8004de91e5028f24dc9b9cf\n\nold typed\r\n");
    }
    void format()
    {
        QFETCH(int, slot);
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, noteBytes);
        QFETCH(QByteArray, record);
        // header() gives the part before the text, so the note's bytes are appended to get the
        // whole record. The same record is then decoded, which tests both directions against one
        // literal.
        QCOMPARE(RecordFormat::header({slot, base, noteBytes}) + noteBytes, record);
        const std::optional<RecordFormat::Record> back = RecordFormat::decode(record);
        // Ends the test when there is no record, since the lines below dereference the optional.
        QVERIFY(back);
        QCOMPARE(back->slot, slot);
        QCOMPARE(back->base, base);
        QCOMPARE(back->noteBytes, noteBytes);
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Together with the checksum line and "typed\r\n" this is the valid record for slot 3 of
        // the first format row. The rows below spoil it in one way or another, and each has to be
        // refused.
        const QByteArray head = "Pinlets recovery record\nslot 3\nbased-on nothing\nlength 7\n";
        const QByteArray sum = "sha256 482fbe59f938d84e58f119c7107f1590b6d7072482e1c0206e5bce3b9218afea\n\n";
        QTest::newRow("cut short in the text") << head + sum + "typed\r";
        QTest::newRow("cut short in the header") << QByteArray("Pinlets recovery record\nslot 3\nbased-on no");
        // Eight bytes follow a header that says 7: extra bytes are refused, not ignored.
        QTest::newRow("a byte more") << head + sum + "typed\r\nx";
        // The length is still 7, so the checksum is what gives this one away.
        QTest::newRow("a changed byte") << head + sum + "typxd\r\n";
        QTest::newRow("another program's file")
            << QByteArray("Jotlets recovery record\nslot 3\nbased-on nothing\nlength 7\n") + sum + "typed\r\n";
        // Slots run from 1 to 10; this row and the next stand just outside either end.
        QTest::newRow("slot 11") << QByteArray("Pinlets recovery record\nslot 11\nbased-on nothing\nlength 7\n") + sum
                                        + "typed\r\n";
        QTest::newRow("slot 0") << QByteArray("Pinlets recovery record\nslot 0\nbased-on nothing\nlength 7\n") + sum
                                       + "typed\r\n";
        // A base is either "nothing" or a hash; any other word is refused.
        QTest::newRow("a base that is no hash")
            << QByteArray("Pinlets recovery record\nslot 3\nbased-on something\nlength 7\n") + sum + "typed\r\n";
        // The header promises 8 bytes and 7 follow.
        QTest::newRow("a length that is not the text's")
            << QByteArray("Pinlets recovery record\nslot 3\nbased-on nothing\nlength 8\n") + sum + "typed\r\n";
        QTest::newRow("a field missing")
            << QByteArray("Pinlets recovery record\nslot 3\nlength 7\n") + sum + "typed\r\n";
        QTest::newRow("an empty file") << QByteArray();
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        // The result is empty as a whole; no half-read record comes back.
        QVERIFY(!RecordFormat::decode(bytes));
    }

    void theRecordsFolderIsPrivate()
    {
        WorkingFolder folder;
        const RecordStore store = RecordStore::forWorkingFolder();
        QVERIFY2(store.isValid(), qPrintable(store.problem()));
        QCOMPARE(store.path(), recordsFolder());
        // The three levels are the state folder, one folder for the machine in it, and one for the
        // notes folder in that. Each has to have mode 0700, as any of them left open would show
        // what lies below.
        for (const QString &level : {stateFolder(), stateFolder() + u'/' + machineName(), recordsFolder()}) {
            struct stat info {};
            QCOMPARE(::lstat(QFile::encodeName(level).constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
        }
        // The notes folder's path, for messages and for finding the records again, and when it
        // was made.
        QCOMPARE(fileBytes(recordsFolder() + "/folder"), folderNote(QFile::encodeName(QDir::current().canonicalPath())));

        QVERIFY(store.store({5, "nothing", "five\r\n"}));
        QCOMPARE(fileBytes(recordName(5)), recordBytes(5, "nothing", "five\r\n"));
        // Qt spells permissions in hex digits, so 0x0777 keeps user, group and others and drops
        // the separate owner digit. What is left corresponds to mode 0600.
        QCOMPARE(QFileInfo(recordName(5)).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
        QVERIFY(store.drop(5));
        QCOMPARE(recordFiles(), QStringList());
        // Nothing is written beside the notes: the notes folder is still empty after a record was
        // stored and dropped.
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void aLinkInTheRecordsPlaceIsReplaced_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("a link to another file of the user") << true;
        // Writing through this link would create mine.txt, which the last check of the test
        // expects to be missing.
        QTest::newRow("a link to no file yet") << false;
    }
    void aLinkInTheRecordsPlaceIsReplaced()
    {
        QFETCH(bool, targetExists);
        WorkingFolder folder;
        const QString mine = folder.file(QStringLiteral("mine.txt"));
        if (targetExists)
            putFile(mine, "my own file\n");
        // The store comes first because it makes the folder that the link is then put into.
        const RecordStore store = RecordStore::forWorkingFolder();
        QCOMPARE(::symlink(QFile::encodeName(mine).constData(), QFile::encodeName(recordName(1)).constData()), 0);
        QVERIFY(store.store({1, "nothing", "typed\r\n"}));
        // contentOf would return a "<link to ...>" code if the link were still there, so this also
        // shows that a plain file has taken its place.
        QCOMPARE(contentOf(recordName(1)), recordBytes(1, "nothing", "typed\r\n"));
        QCOMPARE(contentOf(mine), targetExists ? QByteArray("my own file\n") : QByteArray("<missing>"));
    }

    void anUntrustedFolderIsRefused_data()
    {
        // The place that is made odd before the start, and what the refusal says of it.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("oddity");
        // The test puts the full path of the odd place where %1 stands, so the message has to name
        // the right level.
        QTest::addColumn<QString>("says");
        QTest::newRow("the records folder is a link") << "records" << "link" << "%1 is a symbolic link";
        QTest::newRow("the records folder is a file") << "records" << "file" << "%1 is not a folder";
        QTest::newRow("the machine's folder is a link") << "machine" << "link" << "%1 is a symbolic link";
        QTest::newRow("the records folder is another user's") << "records" << "other" << "%1 belongs to another user";
        QTest::newRow("the state folder is another user's") << "state" << "other" << "%1 belongs to another user";
    }
    void anUntrustedFolderIsRefused()
    {
        QFETCH(QString, place);
        QFETCH(QString, oddity);
        QFETCH(QString, says);
        if (oddity == "other" && !isRoot())
            QSKIP("only root can give a folder to another user");
        WorkingFolder folder;
        const QString machine = stateFolder() + u'/' + machineName();
        const QString path = place == "records" ? recordsFolder() : place == "machine" ? machine : stateFolder();
        // Makes the levels above the odd place and leaves the place itself free for the link, file
        // or folder below.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // The target of the link. It has to be empty at the end, which shows that nothing was
        // written through the link.
        const QString elsewhere = folder.file(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkdir(elsewhere));
        if (oddity == "link") {
            QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()), 0);
        } else if (oddity == "file") {
            putFile(path, "not a folder");
        } else {
            QVERIFY(QDir().mkdir(path));
            QCOMPARE(::chown(QFile::encodeName(path).constData(), otherUser, otherUser), 0);
        }
        const RecordStore store = RecordStore::forWorkingFolder();
        QVERIFY(!store.isValid());
        QVERIFY2(store.problem().contains(says.arg(path)), qPrintable(store.problem()));
        // A store that was refused takes no records, and replaying it gives no outcomes instead of
        // failing.
        QVERIFY(!store.store({1, "nothing", "typed\r\n"}));
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(RecordReplay::replay(store).size(), 0);
    }

    void noStateFolderWithoutHome()
    {
        WorkingFolder folder;
        const QByteArray state = qgetenv("XDG_STATE_HOME");
        const QByteArray home = qgetenv("HOME");
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("HOME");
        const RecordStore store = RecordStore::forWorkingFolder();
        // Both variables are put back before the first check, because a failed check returns at
        // once and would leave the later tests without them.
        qputenv("XDG_STATE_HOME", state);
        qputenv("HOME", home);
        QVERIFY(!store.isValid());
        QCOMPARE(store.problem(), QStringLiteral("neither XDG_STATE_HOME nor HOME is set"));
    }

    // A reboot may give a btrfs or LVM volume another device number: the notes folder's inode
    // and path are the same, and its records are found again.
    void aFolderOfAnotherDeviceNumberIsAdopted_data()
    {
        QTest::addColumn<bool>("samePath");
        QTest::newRow("the same path") << true;
        QTest::newRow("another folder's path") << false;
    }
    void aFolderOfAnotherDeviceNumberIsAdopted()
    {
        QFETCH(bool, samePath);
        WorkingFolder folder;
        struct stat info {};
        QCOMPARE(::stat(".", &info), 0);
        // A folder is named by device and inode number. Adding one to the device gives the name
        // from before the reboot: with device 2049 and inode 131, the old folder is 2050-131 and
        // the current one 2049-131.
        const QString before = QStringLiteral("%1/%2/%3-%4").arg(stateFolder(), machineName()).arg(info.st_dev + 1).arg(info.st_ino);
        QVERIFY(QDir().mkpath(before));
        const QByteArray path = QFile::encodeName(QDir::current().canonicalPath());
        // The inode agrees in both rows, so the path written in this file decides whether the old
        // folder is taken over.
        putFile(before + "/folder", samePath ? path + "\n" : path + "-other\n");
        putFile(before + "/Note2.rec", recordBytes(2, "nothing", "two\r\n"));

        const RecordStore store = RecordStore::forWorkingFolder();
        QVERIFY(store.isValid());
        QCOMPARE(store.path(), recordsFolder());
        // Taking over moves the folder: the old name is gone, and its record is found under the
        // new one. In the other row the old folder stays where it was.
        QCOMPARE(QFileInfo::exists(before), !samePath);
        QCOMPARE(contentOf(recordName(2)), samePath ? recordBytes(2, "nothing", "two\r\n") : QByteArray("<missing>"));
        // The old file had no birth line. Afterwards the file is in the current form, with that
        // line where the time is known.
        QCOMPARE(fileBytes(recordsFolder() + "/folder"), folderNote(path));
    }

    // A notes folder that was deleted may leave records behind, and a folder made later can be
    // given its inode: those records are not its texts.
    void recordsOfAGoneFolderAreSetAside()
    {
        WorkingFolder folder;
        // Without a birth time the two folders could not be told apart here, as path and name are
        // the same.
        if (bornOfWorkingFolder().isEmpty())
            QSKIP("this file system keeps no birth time");
        const QByteArray path = QFile::encodeName(QDir::current().canonicalPath());
        QVERIFY(QDir().mkpath(recordsFolder()));
        // The path is right but the birth time is one that a folder made during this test cannot
        // have.
        putFile(recordsFolder() + "/folder", path + "\nborn 1000000000.000000001\n");
        putFile(recordName(2), recordBytes(2, "nothing", "two of the gone folder\r\n"));

        const RecordStore store = RecordStore::forWorkingFolder();
        QVERIFY(store.isValid());
        QCOMPARE(fileBytes(recordName(2)), QByteArray("<missing>"));
        QCOMPARE(fileBytes(recordsFolder() + "/folder"), folderNote(path));
        // The whole folder is renamed with "-gone-" and a changing end. The old record is still in
        // it, so the text is not lost, and the new folder starts without it.
        const QStringList aside = QDir(stateFolder() + u'/' + machineName())
                                      .entryList({QFileInfo(recordsFolder()).fileName() + "-gone-*"}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(stateFolder() + u'/' + machineName() + u'/' + aside.first() + "/Note2.rec"),
                 recordBytes(2, "nothing", "two of the gone folder\r\n"));
    }

    void replay_data()
    {
        // The note files at the start, "slot:bytes"; the records folder's files; note files that
        // cannot be written; then the note files, the records folder and the outcomes after.
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<RecordFiles>("records");
        QTest::addColumn<QList<int>>("readOnly");
        QTest::addColumn<QByteArrayList>("filesAfter");
        QTest::addColumn<RecordFiles>("recordsAfter");
        QTest::addColumn<QStringList>("outcomes");

        // All ten slots are taken, so there is no free one. Note 2 differs from the base of
        // typedTwo, which keeps that record out of its own file too.
        const QByteArrayList tenNotes{"1:1\r\n", "2:changed\r\n", "3:3\r\n", "4:4\r\n", "5:5\r\n",
                                      "6:6\r\n", "7:7\r\n", "8:8\r\n", "9:9\r\n", "10:10\r\n"};
        // Read as "old\r\n" and typed into until it held "old typed\r\n". What happens to it
        // depends on what Note2.TXT holds in the row.
        const RecordFile typedTwo = live(2, "old\r\n", "old typed\r\n");
        const QString keptBefore = QStringLiteral("kept-Note2-20240102-030405-abc123.rec");

        // The plain case: the file still holds what the base stands for, so the typed text
        // replaces it and the record is removed.
        QTest::newRow("an edited note goes back into its unchanged file")
            << QByteArrayList{"2:old\r\n"} << RecordFiles{typedTwo} << QList<int>{}
            << QByteArrayList{"2:old typed\r\n"} << RecordFiles{} << QStringList{"2 own"};
        QTest::newRow("a new note makes its file")
            << QByteArrayList{} << RecordFiles{live(1, "", "fresh\r\n")} << QList<int>{}
            << QByteArrayList{"1:fresh\r\n"} << RecordFiles{} << QStringList{"1 own"};
        // A file with nothing but CR LF counts as empty, the same as no file at all.
        QTest::newRow("a new note over a file of CR LF alone")
            << QByteArrayList{"4:\r\n"} << RecordFiles{live(4, "", "fresh\r\n")} << QList<int>{}
            << QByteArrayList{"4:fresh\r\n"} << RecordFiles{} << QStringList{"4 own"};
        // The record's text is "\r\n", which Note3.TXT also holds. An empty text must not count as
        // already saved in another note, or note 6 would keep its old text.
        QTest::newRow("an emptied note empties its file, though another file is empty too")
            << QByteArrayList{"3:\r\n", "6:six\r\n"} << RecordFiles{live(6, "six\r\n", "\r\n")} << QList<int>{}
            << QByteArrayList{"3:\r\n", "6:\r\n"} << RecordFiles{} << QStringList{"6 own"};
        // The file no longer matches the base, so neither text may overwrite the other: the file
        // stays, and the typed text goes to slot 1.
        QTest::newRow("a file changed by hand keeps its text, the typed one takes the first empty slot")
            << QByteArrayList{"2:changed by hand\r\n"} << RecordFiles{typedTwo} << QList<int>{}
            << QByteArrayList{"1:old typed\r\n", "2:changed by hand\r\n"} << RecordFiles{}
            << QStringList{"2 into 1"};
        QTest::newRow("a record of a text that was saved after all is dropped")
            << QByteArrayList{"2:old typed\r\n"} << RecordFiles{typedTwo} << QList<int>{}
            << QByteArrayList{"2:old typed\r\n"} << RecordFiles{} << QStringList{"2 already in 2"};
        // Written with the save's bytes just before a save of more typing; the cut took the
        // record's removal after the save.
        QTest::newRow("a record older than its note's last save is dropped")
            << QByteArrayList{"2:old typed and more\r\n"} << RecordFiles{live(2, "old\r\n", "old typed and more\r\n")}
            << QList<int>{} << QByteArrayList{"2:old typed and more\r\n"} << RecordFiles{}
            << QStringList{"2 already in 2"};
        // An earlier start put the text into Note1.TXT, and the cut took the record's removal.
        QTest::newRow("a record whose text another note file holds is dropped, not made a note again")
            << QByteArrayList{"1:old typed\r\n", "2:changed by hand\r\n"} << RecordFiles{typedTwo} << QList<int>{}
            << QByteArrayList{"1:old typed\r\n", "2:changed by hand\r\n"} << RecordFiles{}
            << QStringList{"2 already in 1"};
        // The base stands for "old\r\n" and the file has zero bytes, so they do not match; an
        // empty file still takes the text, as nothing is lost by it.
        QTest::newRow("a file emptied by hand takes its note's text back")
            << QByteArrayList{"3:"} << RecordFiles{live(3, "old\r\n", "old typed\r\n")} << QList<int>{}
            << QByteArrayList{"3:old typed\r\n"} << RecordFiles{} << QStringList{"3 own"};
        // Slot 1 is taken and Note2.TXT was changed, so record 2 needs a free slot. It is placed
        // after the others: record 3 first fills Note3.TXT, record 4 is damaged and leaves its
        // slot free, and then text 2 goes into 4. Placed in slot order, it would have taken slot 3
        // from the record that belongs there.
        QTest::newRow("the empty slot passes over notes and recovered notes")
            << QByteArrayList{"1:one\r\n", "2:changed\r\n"}
            << RecordFiles{typedTwo, live(3, "", "three\r\n"), {"Note4.rec", "Pinlets recovery record\nslot 4\n"}}
            << QList<int>{} << QByteArrayList{"1:one\r\n", "2:changed\r\n", "3:three\r\n", "4:old typed\r\n"}
            << RecordFiles{{unreadableName(4), "Pinlets recovery record\nslot 4\n"}}
            << QStringList{"3 own", "4 unreadable, damaged, " + unreadableName(4), "2 into 4"};
        QTest::newRow("with no empty slot the record is kept under a name of its own")
            << tenNotes << RecordFiles{typedTwo} << QList<int>{} << tenNotes
            << RecordFiles{{keptName(2), typedTwo.bytes}} << QStringList{"2 kept " + keptName(2)};
        // Kept records are tried again at each start. Slots 1 and 2 hold notes, so the text goes
        // into 3.
        QTest::newRow("a record kept by an earlier start goes into the first free slot")
            << QByteArrayList{"1:one\r\n", "2:changed\r\n"} << RecordFiles{{keptBefore, typedTwo.bytes}}
            << QList<int>{} << QByteArrayList{"1:one\r\n", "2:changed\r\n", "3:old typed\r\n"} << RecordFiles{}
            << QStringList{"2 into 3"};
        // The name stays the same, time and random part included; the record is not renamed at
        // each start.
        QTest::newRow("a record kept by an earlier start stays while no slot is free")
            << tenNotes << RecordFiles{{keptBefore, typedTwo.bytes}} << QList<int>{} << tenNotes
            << RecordFiles{{keptBefore, typedTwo.bytes}} << QStringList{"2 kept " + keptBefore};
        // The live record matches the file and goes into it. The kept one was based on "old\r\n",
        // so it goes to the free slot 1, and both texts survive.
        QTest::newRow("a kept record goes before a later one of its slot, which goes into its own file")
            << QByteArrayList{"2:changed\r\n"}
            << RecordFiles{live(2, "changed\r\n", "changed again\r\n"), {keptBefore, typedTwo.bytes}}
            << QList<int>{} << QByteArrayList{"1:old typed\r\n", "2:changed again\r\n"} << RecordFiles{}
            << QStringList{"2 own", "2 into 1"};
        // The file was changed by hand and the record holds no text, so there is nothing to
        // recover and no slot is used up.
        QTest::newRow("an emptied note whose file changed by hand leaves the file's text")
            << QByteArrayList{"2:changed\r\n"} << RecordFiles{live(2, "old\r\n", "\r\n")} << QList<int>{}
            << QByteArrayList{"2:changed\r\n"} << RecordFiles{} << QStringList{"2 discarded"};
        // Slot 1 has a folder in its place. It is passed over, and so is slot 2 with its changed
        // text, which leaves 3.
        QTest::newRow("a note file that cannot be read is no empty slot")
            << QByteArrayList{"1:<folder>", "2:changed\r\n"} << RecordFiles{typedTwo} << QList<int>{}
            << QByteArrayList{"1:<folder>", "2:changed\r\n", "3:old typed\r\n"} << RecordFiles{}
            << QStringList{"2 into 3"};
        // The base matches, but Note3.TXT is made read-only by the test, so the text goes to slot
        // 1 and the locked file keeps its own.
        QTest::newRow("a note file that cannot be written sends the text to an empty slot")
            << QByteArrayList{"3:locked\r\n"} << RecordFiles{live(3, "locked\r\n", "locked edit\r\n")}
            << QList<int>{3} << QByteArrayList{"1:locked edit\r\n", "3:locked\r\n"} << RecordFiles{}
            << QStringList{"3 into 1"};

        // What cannot be read is kept aside, never written into a note.
        const QByteArray whole = typedTwo.bytes;
        // The problem words are those of problemText. The third row is a whole record for slot 3
        // named Note2.rec: the slot inside has to agree with the name.
        const struct
        {
            const char *name;
            QByteArray bytes;
            const char *problem;
        } unreadable[] = {
            {"a record cut short", whole.chopped(3), "damaged"},
            {"a record with a wrong checksum", QByteArray(whole).replace("old typed", "old typxd"), "damaged"},
            {"another note's record under this note's name", live(3, "old\r\n", "old typed\r\n").bytes, "damaged"},
            {"a FIFO", "<fifo>", "not a file"},
            {"a folder", "<folder>", "not a file"},
            {"a file of 100 MB", "<100 MB>", "too large"},
        };
        for (const auto &row : unreadable) {
            // Note2.TXT keeps "old\r\n" in each of these rows, and the entry is renamed with its
            // content unchanged, be it a file, a FIFO or a folder.
            QTest::newRow(row.name) << QByteArrayList{"2:old\r\n"} << RecordFiles{{"Note2.rec", row.bytes}}
                                    << QList<int>{} << QByteArrayList{"2:old\r\n"}
                                    << RecordFiles{{unreadableName(2), row.bytes}}
                                    << QStringList{QStringLiteral("2 unreadable, %1, ").arg(row.problem) + unreadableName(2)};
        }
        // The record is whole and its base matches Note2.TXT, so under the name Note2.rec it would
        // be replayed. The prefix alone keeps it out, and no outcome is reported for it.
        QTest::newRow("a record kept aside as unreadable is never replayed")
            << QByteArrayList{"2:old\r\n"} << RecordFiles{{"unreadable-Note2-20240102-030405-abc123.rec", whole}}
            << QList<int>{} << QByteArrayList{"2:old\r\n"}
            << RecordFiles{{"unreadable-Note2-20240102-030405-abc123.rec", whole}} << QStringList{};
    }
    void replay()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(RecordFiles, records);
        QFETCH(QList<int>, readOnly);
        QFETCH(QByteArrayList, filesAfter);
        QFETCH(RecordFiles, recordsAfter);
        QFETCH(QStringList, outcomes);
        WorkingFolder folder;
        putNoteFiles(files);
        for (int slot : readOnly)
            QVERIFY(QFile::setPermissions(QStringLiteral("Note%1.TXT").arg(slot), QFile::ReadOwner | QFile::ReadGroup));
        // The store has to come before the records, as it makes the folder they are put into.
        const RecordStore store = RecordStore::forWorkingFolder();
        for (const RecordFile &record : records)
            putEntry(recordsFolder() + u'/' + record.name, record.bytes);

        const QStringList done = outcomesOf(RecordReplay::replay(store));
        // The outcomes are matched as patterns, because kept and unreadable names hold a time and
        // random characters.
        QVERIFY2(allMatch(done, outcomes), qPrintable(done.join(u'|')));
        QCOMPARE(noteFiles(), filesAfter);
        compareRecords(recordsAfter);
        // Makes the locked files writable again for whatever runs after the checks.
        for (int slot : readOnly)
            QFile::setPermissions(QStringLiteral("Note%1.TXT").arg(slot), QFile::ReadOwner | QFile::WriteOwner);
    }

    void replayClearsLeftovers()
    {
        WorkingFolder folder;
        const RecordStore store = RecordStore::forWorkingFolder();
        putFile(recordName(1), recordBytes(1, "nothing", "one\r\n"));
        // The name of a half-written save that a cut left behind. Replay deletes it but leaves
        // "notes of mine", whose name is not one of the program's.
        putFile(recordsFolder() + "/.Note1.rec.pinlets-save-a1B2c3", "Pinlets recovery rec");
        putFile(recordsFolder() + "/notes of mine", "mine");
        QCOMPARE(outcomesOf(RecordReplay::replay(store)), QStringList{"1 own"});
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one\r\n"));
        QCOMPARE(recordFiles(), QStringList{"notes of mine"});
    }

    // A kept record is no slot's live record: typing into its note later writes one beside it,
    // and the kept text goes into the slot freed before the next start.
    void aKeptRecordOutlivesLaterRecordsOfItsSlot()
    {
        WorkingFolder folder;
        for (int slot = 1; slot <= 10; ++slot)
            putFile(QStringLiteral("Note%1.TXT").arg(slot), QByteArray::number(slot) + "\r\n");
        // Replaces the "2\r\n" from the loop. All ten slots are now taken and note 2 no longer
        // matches the record's base, so the replay below can do nothing but keep the record.
        putFile("Note2.TXT", "changed\r\n");
        const RecordStore store = RecordStore::forWorkingFolder();
        putFile(recordName(2), recordBytes(2, baseFor("old\r\n"), "old typed\r\n"));
        QVERIFY(allMatch(outcomesOf(RecordReplay::replay(store)), {"2 kept " + keptName(2)}));

        // The live record gets the plain name Note2.rec, so it does not overwrite the kept one.
        // The next check finds both.
        QVERIFY(store.store({2, baseFor("changed\r\n"), "changed again\r\n"}));
        compareRecords({{"Note2.rec", recordBytes(2, baseFor("changed\r\n"), "changed again\r\n")},
                        {keptName(2), recordBytes(2, baseFor("old\r\n"), "old typed\r\n")}});

        // Frees a slot. At the next replay the live record goes into Note2.TXT, which still
        // matches its base, and the kept text into 7.
        QVERIFY(QFile::remove("Note7.TXT"));
        // The parentheses keep the macro from splitting its arguments at the comma inside the
        // braces.
        QCOMPARE(outcomesOf(RecordReplay::replay(store)), (QStringList{"2 own", "2 into 7"}));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("changed again\r\n"));
        QCOMPARE(fileBytes("Note7.TXT"), QByteArray("old typed\r\n"));
        QCOMPARE(recordFiles(), QStringList());
    }

    // A cut right after a start put a text into a free slot takes the record's removal back:
    // the next start finds the text in that slot and makes no second copy.
    void aSecondCutAfterAFreeSlotReplayMakesNoCopy()
    {
        WorkingFolder folder;
        putFile("Note2.TXT", "changed by hand\r\n");
        const RecordStore store = RecordStore::forWorkingFolder();
        const QByteArray record = recordBytes(2, baseFor("old\r\n"), "old typed\r\n");
        putFile(recordName(2), record);
        QCOMPARE(outcomesOf(RecordReplay::replay(store)), QStringList{"2 into 1"});
        // Putting the same record back plays the cut that undid its removal. Note1.TXT already
        // holds its text, so the second replay drops the record instead of filling slot 3.
        putFile(recordName(2), record);
        QCOMPARE(outcomesOf(RecordReplay::replay(store)), QStringList{"2 already in 1"});
        QCOMPARE(noteFiles(), (QByteArrayList{"1:old typed\r\n", "2:changed by hand\r\n"}));
        QCOMPARE(recordFiles(), QStringList());
    }

    void oldRecordFolder_data()
    {
        // The notes folder's other entries before the start ("path=bytes", "path/",
        // "path->target"), those given to another user, whether the records folder can be had,
        // the slots whose records are moved, and what stays of the entries, the note files and
        // the records folder after the start.
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QByteArrayList>("entries");
        QTest::addColumn<QStringList>("othersOwn");
        QTest::addColumn<bool>("recordsUsable");
        QTest::addColumn<QList<int>>("moved");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QByteArrayList>("filesAfter");
        QTest::addColumn<QByteArrayList>("entriesAfter");
        QTest::addColumn<RecordFiles>("recordsAfter");

        // Written as entries for putEntries. The same value serves as the expected entry in rows
        // where the record has to stay untouched.
        const QByteArray typed = ".pinlets/recovery/Note2.rec=" + recordBytes(2, baseFor("old\r\n"), "old typed\r\n");
        const QByteArray three = ".pinlets/recovery/Note3.rec=" + recordBytes(3, "nothing", "three\r\n");
        // The half-written save and the lock file are the program's own and go too. Otherwise
        // .pinlets would not be empty and could not be removed.
        QTest::newRow("the user's own records are replayed and the old folder goes")
            << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{typed, three, ".pinlets/recovery/.Note2.rec.pinlets-save-Ab12Cd=Pinlets rec",
                              ".pinlets/instance.lock=4242\n"}
            << QStringList{} << true << QList<int>{2, 3} << QStringList{} << QByteArrayList{"2:old typed\r\n", "3:three\r\n"} << QByteArrayList{}
            << RecordFiles{};
        // notes.txt and the folder "mine" are not the program's, so they stay, and with them the
        // folders they lie in. The lone record is still moved.
        QTest::newRow("what else the old folder holds stays, with it")
            << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{typed, ".pinlets/recovery/notes.txt=mine", ".pinlets/mine/"} << QStringList{} << true << QList<int>{2} << QStringList{}
            << QByteArrayList{"2:old typed\r\n"}
            << QByteArrayList{".pinlets/", ".pinlets/mine/", ".pinlets/recovery/", ".pinlets/recovery/notes.txt=mine"}
            << RecordFiles{};
        // Moving does not look at whether the record is whole. The replay afterwards finds the
        // damage and gives it an unreadable name.
        QTest::newRow("a damaged old record is moved and kept aside")
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{".pinlets/recovery/Note2.rec=Pinlets recovery record\n"}
            << QStringList{} << true << QList<int>{2} << QStringList{} << QByteArrayList{"2:old\r\n"} << QByteArrayList{}
            << RecordFiles{{unreadableName(2), "Pinlets recovery record\n"}};
        QTest::newRow("a file named .pinlets is left alone")
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{".pinlets=my own file"} << QStringList{} << true << QList<int>{} << QStringList{}
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{".pinlets=my own file"} << RecordFiles{};
        // If the link were followed, the record would be taken out of "real"; all its entries are
        // expected back unchanged.
        QTest::newRow("a linked .pinlets is left alone")
            << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{"real/recovery/Note2.rec=" + recordBytes(2, baseFor("old\r\n"), "old typed\r\n"),
                              ".pinlets->real"}
            << QStringList{} << true << QList<int>{} << QStringList{} << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{".pinlets->real", "real/", "real/recovery/",
                              "real/recovery/Note2.rec=" + recordBytes(2, baseFor("old\r\n"), "old typed\r\n")}
            << RecordFiles{};
        // Here .pinlets is a real folder and the link is one level further down, so each level
        // needs its own check.
        QTest::newRow("a linked recovery folder is left alone")
            << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{"real/Note2.rec=" + recordBytes(2, baseFor("old\r\n"), "old typed\r\n"),
                              ".pinlets/recovery->../real"}
            << QStringList{} << true << QList<int>{} << QStringList{} << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{".pinlets/", ".pinlets/recovery->real", "real/",
                              "real/Note2.rec=" + recordBytes(2, baseFor("old\r\n"), "old typed\r\n")}
            << RecordFiles{};
        // The folders are real and the record itself is the link. Neither the link nor mine.rec is
        // touched.
        QTest::newRow("a record that is a link is left alone")
            << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{"mine.rec=" + recordBytes(2, baseFor("old\r\n"), "old typed\r\n"),
                              ".pinlets/recovery/Note2.rec->../../mine.rec"}
            << QStringList{} << true << QList<int>{} << QStringList{} << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{".pinlets/", ".pinlets/recovery/", ".pinlets/recovery/Note2.rec->mine.rec",
                              "mine.rec=" + recordBytes(2, baseFor("old\r\n"), "old typed\r\n")}
            << RecordFiles{};
        // The old records may leave their place only when there is a folder to receive them; here
        // even the lock file stays.
        QTest::newRow("without a records folder the old one is left alone")
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{typed, ".pinlets/instance.lock=4242\n"} << QStringList{}
            << false << QList<int>{} << QStringList{} << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{".pinlets/", ".pinlets/instance.lock=4242\n", ".pinlets/recovery/", typed}
            << RecordFiles{};
        QTest::newRow("another user's .pinlets is left alone")
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{typed, ".pinlets/instance.lock=4242\n"}
            << QStringList{".pinlets", ".pinlets/recovery", ".pinlets/recovery/Note2.rec", ".pinlets/instance.lock"}
            << true << QList<int>{} << QStringList{} << QByteArrayList{"2:old\r\n"}
            << QByteArrayList{".pinlets/", ".pinlets/instance.lock=4242\n", ".pinlets/recovery/", typed}
            << RecordFiles{};
        // Ownership is checked for each file: the user's own record 3 is moved and replayed, while
        // record 2 stays, and with it the folders.
        QTest::newRow("another user's record in the user's own folder is left alone")
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{typed, three} << QStringList{".pinlets/recovery/Note2.rec"}
            << true << QList<int>{3} << QStringList{} << QByteArrayList{"2:old\r\n", "3:three\r\n"}
            << QByteArrayList{".pinlets/", ".pinlets/recovery/", typed} << RecordFiles{};
        // This is the one row that fills the list of records left behind. Foreign and linked
        // records stay as well, but are not reported there.
        QTest::newRow("an old record too large to move stays where it is")
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{".pinlets/recovery/Note2.rec=<100 MB>", three}
            << QStringList{} << true << QList<int>{3} << QStringList{".pinlets/recovery/Note2.rec"}
            << QByteArrayList{"2:old\r\n", "3:three\r\n"}
            << QByteArrayList{".pinlets/", ".pinlets/recovery/", ".pinlets/recovery/Note2.rec=<100 MB>"}
            << RecordFiles{};
    }
    void oldRecordFolder()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QByteArrayList, entries);
        QFETCH(QStringList, othersOwn);
        QFETCH(bool, recordsUsable);
        QFETCH(QList<int>, moved);
        QFETCH(QStringList, left);
        QFETCH(QByteArrayList, filesAfter);
        QFETCH(QByteArrayList, entriesAfter);
        QFETCH(RecordFiles, recordsAfter);
        if (!othersOwn.isEmpty() && !isRoot())
            QSKIP("only root can give files to another user");
        WorkingFolder folder;
        putNoteFiles(files);
        putEntries(entries);
        // lchown changes the entry named and does not follow it if it is a link.
        for (const QString &path : othersOwn)
            QCOMPARE(::lchown(QFile::encodeName(path).constData(), otherUser, otherUser), 0);
        if (!recordsUsable) {
            // A plain file in the place of the records folder makes the store invalid.
            QVERIFY(QDir().mkpath(QFileInfo(recordsFolder()).path()));
            putFile(recordsFolder(), "not a folder");
        }

        const RecordStore store = RecordStore::forWorkingFolder();
        QCOMPARE(store.isValid(), recordsUsable);
        // Comes between opening the store and the replay: the moved records need the folder, and
        // they are then replayed in the same start.
        const OldRecordFolder::TakenOver takenOver = OldRecordFolder::takeOver(store);
        QCOMPARE(takenOver.moved, moved);
        QCOMPARE(takenOver.left, left);
        RecordReplay::replay(store);
        QCOMPARE(noteFiles(), filesAfter);
        QCOMPARE(otherEntries(), entriesAfter);
        // Without a usable folder there is a plain file in its place, so there is nothing to list.
        if (recordsUsable)
            compareRecords(recordsAfter);
    }
};

// Runs without an application object. The class with Q_OBJECT is defined in a .cpp file, so the
// output of moc has to be included below it.
QTEST_APPLESS_MAIN(TestRecoveryRecords)
#include "tst_recoveryrecords.moc"

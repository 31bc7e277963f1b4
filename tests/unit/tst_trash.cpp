// A deleted note goes to the desktop's trash on a real file system: the notes folder and a
// private home (HOME, XDG_DATA_HOME) lie side by side in a folder made under the test's own
// working folder, so that both are on one volume and the home trash takes the note.
#include "io/trash.h"

#include "tests/support/scopedvariable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks Trash::moveToTrashDurably() against real folders, by what is left on disk and by the
// outcome it returns. Each data row builds its own Desk, which enters a fresh notes folder and
// points the home variables beside it, so rows share no files. The row then sets the scene, calls
// the function with a bare file name and compares names, bytes, modes and information file. Since
// the working folder and the environment belong to the whole process, a Desk must exist before a
// note is written or trashed, and two must not overlap.
Q_DECLARE_METATYPE(Trash::Outcome)

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison with empty bytes, as in the
// empty file row, still fails when the file is not there.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces whatever the file held. A failed check here returns from this helper alone: the test is
// marked as failed, but the calling function runs on.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Names come sorted, so expected lists must be written in that order. Hidden takes in names such
// as ".Trash", and System takes in links that lead nowhere. A folder that does not exist gives an
// empty list, just as an empty folder does.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Uses lstat, so a link is reported as itself and not as what it points to. The mask keeps the
// sticky, set-user and set-group bits beside the nine permission bits; -1 for a missing path
// equals no mode a test expects.
int modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// A folder with a notes folder and a home in it; the notes folder is the working folder while
// the desk lives. HOME points at the home and XDG_DATA_HOME is unset, so the trash is
// <home>/.local/share/Trash.
class Desk final
{
public:
    // The order matters: m_dir has to exist before home() or m_notes can be worked out, and the
    // notes folder is made before it is entered. From then on a relative name such as "Note3.TXT"
    // means a file in the notes folder. A failure here ends the run, because the tests would
    // otherwise write and delete in whatever folder was current.
    explicit Desk(const QByteArray &notesName = "notes")
        : m_dir(QDir::currentPath() + QStringLiteral("/trash-XXXXXX")), m_previous(QDir::currentPath())
    {
        // By its bytes: a name that is not valid UTF-8 would not survive a QString.
        m_notes = QFile::encodeName(m_dir.path()) + '/' + notesName;
        QDir().mkpath(home());
        if (::mkdir(m_notes.constData(), 0755) != 0 || ::chdir(m_notes.constData()) != 0)
            qFatal("cannot make and enter %s", m_notes.constData());
    }
    // Leaves the notes folder first, as the paths below are absolute and the folder is about to
    // go. Trash folders that were never made simply make their chmod fail, which does no harm.
    ~Desk()
    {
        QDir::setCurrent(m_previous);
        // Folders a row made unwritable are opened again so that they can be removed.
        ::chmod(m_notes.constData(), 0755);
        ::chmod(QFile::encodeName(trash() + "/info").constData(), 0755);
        // QDir cannot name what lies in a folder whose name is not UTF-8; the notes folder
        // holds plain files only.
        if (DIR *folder = ::opendir(m_notes.constData())) {
            // With flag 0 unlinkat refuses folders, so "." and ".." are passed over. A folder in a
            // note's place stays too; rmdir then fails and the rest is left to m_dir, which
            // removes its tree when it is destroyed.
            while (const dirent *entry = ::readdir(folder))
                ::unlinkat(::dirfd(folder), entry->d_name, 0);
            ::closedir(folder);
        }
        ::rmdir(m_notes.constData());
    }

    QString base() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString trash() const { return home() + QStringLiteral("/.local/share/Trash"); }

private:
    // Members are initialised in the order written here. m_dir must stay first, because the
    // initialiser of m_home calls home(), which reads it. Destruction runs the other way round, so
    // the two variables are given up before the folder they refer to is removed.
    QTemporaryDir m_dir;
    QString m_previous;
    QByteArray m_notes;
    ScopedVariable m_home{"HOME", QFile::encodeName(home())};
    ScopedVariable m_data{"XDG_DATA_HOME", QByteArray()};
};

// A path the trash's information file holds as it stands: letters, digits, "/-._~".
bool needsNoEncoding(const QString &path)
{
    // The limit of 128 is needed because isLetterOrNumber() also accepts letters such as "é",
    // which the information file writes as %C3%A9.
    for (const QChar c : path) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("/-._~").contains(c))
            return false;
    }
    return true;
}

// DeletionDate= has whole seconds. A start at 12:00:05.730 would seem later than a deletion
// written as 12:00:05, so the 730 ms are taken off the lower limit.
QDateTime toTheSecond(QDateTime moment)
{
    return moment.addMSecs(-moment.time().msec());
}

} // namespace

// Qt Test calls each function once for every row that its _data namesake adds, and QFETCH reads
// the columns by name and exact type. QSKIP leaves out just the current row.
class TestTrash final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other tests. With this mask a folder made with mode 0777 would come out
    // 0755 and a file made with 0666 would come out 0644, so the later checks for 0700 and 0600 do
    // not pass by way of a strict umask.
    void initTestCase()
    {
        // Folders come out 0700 whatever the umask lets through.
        ::umask(022);
    }

    // What lands where: the file under files/ with its bytes, mode and a name of its own, and
    // beside it under info/ an information file that says where it came from and when.
    void whatLandsWhere_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("bytes");
        // inTrash holds names that already have both a file and an information file, and must be
        // sorted. infoAlone holds whole file names under info/, suffix included, with nothing
        // under files/. pathTail is what follows the encoded path of the Desk's folder in the
        // Path= line.
        QTest::addColumn<QStringList>("inTrash");
        QTest::addColumn<QStringList>("infoAlone");
        QTest::addColumn<QString>("trashedAs");
        QTest::addColumn<QByteArray>("pathTail");

        QTest::newRow("note 3 into a new trash") << QByteArray("notes") << "Note3.TXT" << QByteArray("three\r\n")
            << QStringList() << QStringList() << "Note3.TXT" << QByteArray("/notes/Note3.TXT");
        // The number goes before the last extension and starts at 2, so the name keeps its ending;
        // Path= still gives the name the note had.
        QTest::newRow("note 3 a second time") << QByteArray("notes") << "Note3.TXT" << QByteArray("again\r\n")
            << QStringList{"Note3.TXT"} << QStringList() << "Note3.2.TXT" << QByteArray("/notes/Note3.TXT");
        QTest::newRow("note 3 a third time") << QByteArray("notes") << "Note3.TXT" << QByteArray("third\r\n")
            << QStringList{"Note3.2.TXT", "Note3.TXT"} << QStringList() << "Note3.3.TXT" << QByteArray("/notes/Note3.TXT");
        // A name counts as taken when just its information file exists, so the note must move on
        // to Note3.2.TXT although files/ is empty.
        QTest::newRow("a name whose information file is there alone") << QByteArray("notes") << "Note3.TXT"
            << QByteArray("three\r\n") << QStringList() << QStringList{"Note3.TXT.trashinfo"} << "Note3.2.TXT"
            << QByteArray("/notes/Note3.TXT");
        QTest::newRow("note 10 with commas, quotes, blank lines and no final CR LF") << QByteArray("notes")
            << "Note10.TXT" << QByteArray("caf\xe9, \"quoted\"\r\n\r\n  last line\r") << QStringList() << QStringList()
            << "Note10.TXT" << QByteArray("/notes/Note10.TXT");
        QTest::newRow("an empty file") << QByteArray("notes") << "Note1.TXT" << QByteArray() << QStringList()
            << QStringList() << "Note1.TXT" << QByteArray("/notes/Note1.TXT");
        // The path is encoded byte by byte: a blank becomes %20, the percent sign itself %25, and
        // the two UTF-8 bytes of the accented letter %C3%A9.
        QTest::newRow("a folder with blanks, a percent sign and an accent") << QByteArray("my notes 100%\xc3\xa9")
            << "Note2.TXT" << QByteArray("two\r\n") << QStringList() << QStringList() << "Note2.TXT"
            << QByteArray("/my%20notes%20100%25%C3%A9/Note2.TXT");
        // The lone byte 0xff has to arrive as %FF. A path that had passed through a QString on the
        // way would have lost it.
        QTest::newRow("a folder whose name is not UTF-8") << QByteArray("notes\xff") << "Note4.TXT"
            << QByteArray("four\r\n") << QStringList() << QStringList() << "Note4.TXT"
            << QByteArray("/notes%FF/Note4.TXT");
    }
    void whatLandsWhere()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QString, note);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, inTrash);
        QFETCH(QStringList, infoAlone);
        QFETCH(QString, trashedAs);
        QFETCH(QByteArray, pathTail);
        Desk desk(folder);
        // The expected Path= line is put together from the folder's plain name. If the tests run
        // under a path with a blank, for example, that line would need encoding and the comparison
        // would fail for no good reason.
        if (!needsNoEncoding(desk.base()))
            QSKIP("the test's folder has a name that the information file would encode");
        QVERIFY(QDir().mkpath(desk.trash() + "/files"));
        QVERIFY(QDir().mkpath(desk.trash() + "/info"));
        for (const QString &name : inTrash) {
            putFile(desk.trash() + "/files/" + name, "earlier\r\n");
            putFile(desk.trash() + "/info/" + name + ".trashinfo", "[Trash Info]\n");
        }
        for (const QString &name : infoAlone)
            putFile(desk.trash() + "/info/" + name, "[Trash Info]\n");
        putFile(note, bytes);
        // A neighbour that must still be there afterwards, which shows that just the named note
        // was taken.
        putFile("Note12.TXT", "a\r\n");
        // 0640 differs both from the 0644 a new file gets under the umask and from the 0600 of the
        // information file, so finding it in the trash shows that the note's own mode came along.
        QCOMPARE(::chmod(QFile::encodeName(note).constData(), 0640), 0);

        const QDateTime before = toTheSecond(QDateTime::currentDateTime());
        QCOMPARE(Trash::moveToTrashDurably(note), Trash::Outcome::Trashed);
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(entries("."), QStringList{"Note12.TXT"});
        // The expected list is sorted again after the new name is added, since entries() returns
        // sorted names: Note3.2.TXT comes before Note3.TXT.
        QStringList files = inTrash;
        files << trashedAs;
        files.sort();
        QCOMPARE(entries(desk.trash() + "/files"), files);
        QCOMPARE(fileBytes(desk.trash() + "/files/" + trashedAs), bytes);
        QCOMPARE(modeOf(desk.trash() + "/files/" + trashedAs), 0640);

        const QString infoPath = desk.trash() + "/info/" + trashedAs + ".trashinfo";
        const QList<QByteArray> lines = fileBytes(infoPath).split('\n');
        // Three lines that each end in a newline split into four pieces, the last one empty. The
        // size is checked first because the indexing below needs it.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QByteArray("[Trash Info]"));
        QCOMPARE(lines[1], "Path=" + QFile::encodeName(desk.base()) + pathTail);
        QVERIFY2(lines[2].startsWith("DeletionDate="), lines[2].constData());
        // "DeletionDate=" is 13 characters long. The rest has no zone and is read as local time,
        // which matches the clock used for before and after.
        const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), "yyyy-MM-ddTHH:mm:ss");
        QVERIFY2(deleted.isValid(), lines[2].constData());
        QVERIFY2(before <= deleted && deleted <= after, lines[2].constData());
        QCOMPARE(lines[3], QByteArray());
        QCOMPARE(modeOf(infoPath), 0600);
    }

    // The folders the trash needs are made the user's alone, parents of the trash included;
    // a folder that is there already keeps its mode.
    void madeFoldersAreTheUsersAlone_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QString>("existing");
        // Paths are relative to the Desk's folder. The list must end with the info folder, because
        // the test derives the place of the trashed note from its last entry.
        QTest::addColumn<QStringList>("made");

        QTest::newRow("a home without .local") << QByteArray() << QString()
            << QStringList{"home/.local", "home/.local/share", "home/.local/share/Trash",
                           "home/.local/share/Trash/files", "home/.local/share/Trash/info"};
        QTest::newRow("a home with .local of its own") << QByteArray() << "home/.local"
            << QStringList{"home/.local/share", "home/.local/share/Trash", "home/.local/share/Trash/files",
                           "home/.local/share/Trash/info"};
        QTest::newRow("XDG_DATA_HOME a folder still to make") << QByteArray("data/own") << QString()
            << QStringList{"data", "data/own", "data/own/Trash", "data/own/Trash/files", "data/own/Trash/info"};
    }
    void madeFoldersAreTheUsersAlone()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, existing);
        QFETCH(QStringList, made);
        Desk desk;
        const QString base = desk.base() + '/';
        // A null dataHome keeps the variable unset, as Desk left it; otherwise the value is made
        // absolute by putting the Desk's folder in front. Declared after desk, it is undone before
        // desk is.
        const ScopedVariable data("XDG_DATA_HOME", dataHome.isNull() ? QByteArray() : QFile::encodeName(base) + dataHome);
        if (!existing.isEmpty()) {
            QVERIFY(QDir().mkpath(base + existing));
            QCOMPARE(::chmod(QFile::encodeName(base + existing).constData(), 0755), 0);
        }
        putFile("Note5.TXT", "five\r\n");
        QCOMPARE(Trash::moveToTrashDurably("Note5.TXT"), Trash::Outcome::Trashed);
        for (const QString &folder : made)
            QCOMPARE(modeOf(base + folder), 0700);
        // 0755 here and 0700 on the folders below it shows that the mode was given to new folders
        // and not applied along the whole path.
        if (!existing.isEmpty())
            QCOMPARE(modeOf(base + existing), 0755);
        // Cutting the four letters of "info" from "data/own/Trash/info" leaves "data/own/Trash/",
        // where files/Note5.TXT must lie.
        QCOMPARE(fileBytes(base + made.last().chopped(4) + "files/Note5.TXT"), QByteArray("five\r\n"));
    }

    // Where no trash of the user's own can be had on the notes folder's volume, the note is
    // removed for good, as without a trash, and nothing is left behind in the trash. Among
    // these, an info/ folder that cannot be written is one where trying name after name would
    // never end.
    void noTrashRemovesForGood_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("neither XDG_DATA_HOME nor HOME") << "no home";
        QTest::newRow("a relative XDG_DATA_HOME and no HOME") << "relative";
        QTest::newRow("Trash is a file") << "Trash file";
        QTest::newRow("info is a file") << "info file";
        QTest::newRow("files is a link to a folder elsewhere") << "files link";
        QTest::newRow("info may not be written") << "info read-only";
        QTest::newRow("Trash belongs to another user") << "other user";
    }
    void noTrashRemovesForGood()
    {
        QFETCH(QString, kind);
        Desk desk;
        // Being root matters in opposite ways: permission bits do not hold root back, so the
        // read-only row means nothing for root, while chown to another user works for root alone.
        const bool root = ::geteuid() == 0;
        if (kind == "info read-only" && root)
            QSKIP("root writes into a read-only folder");
        if (kind == "other user" && !root)
            QSKIP("only root can give a folder to another user");
        const QByteArray trash = QFile::encodeName(desk.trash());
        QByteArray home = QFile::encodeName(desk.home());
        QByteArray data;
        if (kind == "no home") {
            home = QByteArray();
        } else if (kind == "relative") {
            home = QByteArray();
            // The working folder is the notes folder, so a trash made under this relative path
            // would show up in the listing of "." below.
            data = "data";
        }
        const ScopedVariable homeVariable("HOME", home);
        const ScopedVariable dataVariable("XDG_DATA_HOME", data);
        // Made in each row, so that for the rows without a home an empty .local/share proves that
        // no trash was made there after all.
        QVERIFY(QDir().mkpath(desk.home() + "/.local/share"));
        QVERIFY(QDir().mkpath(desk.base() + "/elsewhere"));
        if (kind == "Trash file") {
            putFile(desk.trash(), "not a folder\n");
        } else if (kind != "no home" && kind != "relative") {
            QVERIFY(QDir().mkpath(desk.trash() + "/files"));
            QVERIFY(QDir().mkpath(desk.trash() + "/info"));
        }
        if (kind == "info file") {
            QVERIFY(QDir().rmdir(desk.trash() + "/info"));
            putFile(desk.trash() + "/info", "not a folder\n");
        } else if (kind == "files link") {
            // rmdir works because the folder was made a moment ago and is empty; the link then
            // takes its name. Had the link been followed, the note would turn up in "elsewhere",
            // which is checked to be empty.
            QVERIFY(QDir().rmdir(desk.trash() + "/files"));
            QCOMPARE(::symlink(QFile::encodeName(desk.base() + "/elsewhere").constData(), trash + "/files"), 0);
        } else if (kind == "info read-only") {
            // 0500 still lets the user list and enter the folder, but making an information file
            // in it fails for whatever name is tried.
            QCOMPARE(::chmod(trash + "/info", 0500), 0);
        } else if (kind == "other user") {
            // Just Trash itself changes hands; files/ and info/ inside it still belong to root, so
            // the owner of the Trash folder is what decides this row.
            QCOMPARE(::chown(trash.constData(), 65534, 65534), 0);
        }
        putFile("Note6.TXT", "six\r\n");

        QCOMPARE(Trash::moveToTrashDurably("Note6.TXT"), Trash::Outcome::Removed);
        QCOMPARE(entries("."), QStringList());
        QCOMPARE(entries(desk.base() + "/elsewhere"), QStringList());
        if (kind == "no home" || kind == "relative")
            QCOMPARE(entries(desk.home() + "/.local/share"), QStringList());
        else if (kind == "Trash file")
            QCOMPARE(fileBytes(desk.trash()), QByteArray("not a folder\n"));
        else if (kind == "info file")
            QCOMPARE(entries(desk.trash() + "/files"), QStringList());
        else if (kind != "files link")
            QCOMPARE(entries(desk.trash() + "/files") + entries(desk.trash() + "/info"), QStringList());
    }

    // What is not a note's own file, or cannot be taken from its folder, is dealt with as
    // before: nothing goes to the trash.
    void asBefore_data()
    {
        QTest::addColumn<QString>("kind");
        // A column of this type needs the Q_DECLARE_METATYPE at the top. Left means that the entry
        // is still in its place, or was never there; Removed means that it is gone without a copy
        // in the trash.
        QTest::addColumn<Trash::Outcome>("outcome");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("a missing file") << "missing" << Trash::Outcome::Left << QStringList{"Note1.TXT"};
        QTest::newRow("a folder in the note's place") << "folder" << Trash::Outcome::Left
            << QStringList{"Note1.TXT", "Note3.TXT"};
        // The link itself is removed and the note it points to stays, which the comparison of
        // Note1.TXT's bytes confirms.
        QTest::newRow("a link to another note") << "link" << Trash::Outcome::Removed << QStringList{"Note1.TXT"};
        QTest::newRow("a notes folder this user may not write") << "read-only folder" << Trash::Outcome::Left
            << QStringList{"Note1.TXT", "Note3.TXT"};
    }
    void asBefore()
    {
        QFETCH(QString, kind);
        QFETCH(Trash::Outcome, outcome);
        QFETCH(QStringList, remaining);
        if (kind == "read-only folder" && ::geteuid() == 0)
            QSKIP("root may remove files from a read-only folder");
        Desk desk;
        putFile("Note1.TXT", "one\r\n");
        if (kind == "folder")
            QVERIFY(QDir().mkdir("Note3.TXT"));
        else if (kind == "link")
            QCOMPARE(::symlink("Note1.TXT", "Note3.TXT"), 0);
        else if (kind == "read-only folder")
            putFile("Note3.TXT", "three\r\n");
        // Comes after the files are written, since nothing can be created in the folder from here
        // on. The destructor of Desk gives the write permission back.
        if (kind == "read-only folder")
            QCOMPARE(::chmod(".", 0555), 0);

        QCOMPARE(Trash::moveToTrashDurably("Note3.TXT"), outcome);
        QCOMPARE(entries("."), remaining);
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one\r\n"));
        // Passes both when no trash was made and when one was made but is empty, as entries()
        // gives an empty list either way.
        const QStringList left = entries(desk.trash() + "/files") + entries(desk.trash() + "/info");
        QCOMPARE(left, QStringList());
    }

    // A note on a volume other than the home's goes to that volume's own trash, at the top of
    // the volume, and its Path= is relative to that top; it is never copied to the home trash.
    // trash_volumes.sh runs this as root with a small volume mounted for it.
    void volumeTrash_data()
    {
        // top names what is prepared at the top of the volume, notes is the notes folder relative
        // to it, and trashedAt is the trash expected there. An empty trashedAt means that the note
        // has to be removed for good.
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("trashedAt");
        QTest::addColumn<QByteArray>("path");
        const QString user = QString::number(::getuid());
        QTest::newRow("the volume's own trash, made for the user") << "" << "notes"
            << ".Trash-" + user << QByteArray("notes/Note2.TXT");
        QTest::newRow("an administrator's .Trash with the sticky bit") << "sticky .Trash" << "notes"
            << ".Trash/" + user << QByteArray("notes/Note2.TXT");
        QTest::newRow("a .Trash without the sticky bit is passed over") << "plain .Trash" << "notes"
            << ".Trash-" + user << QByteArray("notes/Note2.TXT");
        QTest::newRow("a .Trash that is a link is passed over") << "linked .Trash" << "notes"
            << ".Trash-" + user << QByteArray("notes/Note2.TXT");
        // The path starts below the volume's top, without a leading slash, and is encoded like an
        // absolute one: "a b" becomes a%20b.
        QTest::newRow("a notes folder deeper down") << "" << "a b/notes"
            << ".Trash-" + user << QByteArray("a%20b/notes/Note2.TXT");
        QTest::newRow("the notes at the top of the volume") << "" << ""
            << ".Trash-" + user << QByteArray("Note2.TXT");
        QTest::newRow("no trash can be made on the volume") << "blocked" << "notes" << "" << QByteArray();
    }
    void volumeTrash()
    {
        QFETCH(QString, top);
        QFETCH(QString, notes);
        QFETCH(QString, trashedAt);
        QFETCH(QByteArray, path);
        const QString volume = qEnvironmentVariable("PINLETS_TRASH_VOLUME");
        if (volume.isEmpty())
            QSKIP("trash_volumes.sh runs this as root, on a volume mounted for it");
        Desk desk;
        // Empties the whole volume of what an earlier row left, so the variable must name a volume
        // that holds nothing else. isDir() follows links, hence the test for a link: a .Trash that
        // is a link is removed itself instead of having the folder behind it emptied.
        for (const QString &name : entries(volume))
            QVERIFY(QFileInfo(volume + '/' + name).isDir() && !QFileInfo(volume + '/' + name).isSymLink()
                        ? QDir(volume + '/' + name).removeRecursively() : QFile::remove(volume + '/' + name));
        const QByteArray top8 = QFile::encodeName(volume);
        const QString user = QString::number(::getuid());
        if (top == "sticky .Trash" || top == "plain .Trash") {
            QVERIFY(QDir(volume).mkdir(".Trash"));
            // Set with chmod because mkdir applies the umask and would not give 0777, let alone
            // the sticky bit in 01777.
            QCOMPARE(::chmod(top8 + "/.Trash", top == "sticky .Trash" ? 01777 : 0777), 0);
        } else if (top == "linked .Trash") {
            QVERIFY(QDir(volume).mkdir("shared"));
            // The folder behind the link has the sticky bit, so the link is the one thing that can
            // rule this .Trash out.
            QCOMPARE(::chmod(top8 + "/shared", 01777), 0);
            QCOMPARE(::symlink("shared", top8 + "/.Trash"), 0);
        } else if (top == "blocked") {
            // A plain file on the very name the user's trash would take, so that no folder can be
            // made there.
            putFile(volume + "/.Trash-" + user, "not a folder\n");
        }
        const QString folder = notes.isEmpty() ? volume : volume + '/' + notes;
        QVERIFY(QDir().mkpath(folder));
        // Moves on from the Desk's own notes folder, which stays empty in this test; the Desk is
        // still needed for its home on the other volume.
        QVERIFY(QDir::setCurrent(folder));
        putFile("Note2.TXT", "two\r\n");

        const Trash::Outcome outcome = Trash::moveToTrashDurably("Note2.TXT");
        QVERIFY(!QFileInfo::exists(folder + "/Note2.TXT"));
        // Desk makes the home but no Trash in it, so the mere existence of that folder would show
        // that the home trash had been tried.
        QVERIFY2(!QFileInfo::exists(desk.trash()), "nothing goes to the home trash from another volume");
        if (trashedAt.isEmpty()) {
            QCOMPARE(outcome, Trash::Outcome::Removed);
            QCOMPARE(fileBytes(volume + "/.Trash-" + user), QByteArray("not a folder\n"));
            return;
        }
        QCOMPARE(outcome, Trash::Outcome::Trashed);
        const QString trash = volume + '/' + trashedAt;
        QCOMPARE(modeOf(trash), 0700);
        QCOMPARE(fileBytes(trash + "/files/Note2.TXT"), QByteArray("two\r\n"));
        const QList<QByteArray> lines = fileBytes(trash + "/info/Note2.TXT.trashinfo").split('\n');
        // value(1) gives an empty array when the file is missing or too short, so the comparison
        // fails instead of the program stopping.
        QCOMPARE(lines.value(1), "Path=" + path);
        // For the plain and the linked .Trash this shows that no folder was made for the user in a
        // place that was passed over; through the link it would be found in "shared".
        if (top != "sticky .Trash")
            QVERIFY(!QFileInfo::exists(volume + "/.Trash/" + user));
    }
};

// Makes a main() without an application object. The .moc file is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestTrash)
#include "tst_trash.moc"

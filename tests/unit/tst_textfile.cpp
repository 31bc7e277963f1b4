#include "io/textfile.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/notefiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using TextFile::ReadStatus;
using TextFile::WriteFailure;

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

bool isCharacterDevice(const char *path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

void makeSparse(const char *name, qint64 size)
{
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "big", 3), ssize_t(3));
    QCOMPARE(::ftruncate(fd, size), 0);
    ::close(fd);
}

void makeSocket(const char *name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

// A device a row links to may be missing from a container; such a row is skipped.
bool canArrange(const QString &kind)
{
    return !kind.startsWith("link to /dev/") || isCharacterDevice(kind.mid(8).toLatin1().constData());
}

// Puts what a row names in the place of the file "name", in the working folder.
void arrange(const QString &kind, const char *name)
{
    if (kind == "FIFO") {
        QCOMPARE(::mkfifo(name, 0644), 0);
    } else if (kind == "directory") {
        QCOMPARE(::mkdir(name, 0755), 0);
    } else if (kind == "socket") {
        makeSocket(name);
    } else if (kind.startsWith("link to /dev/")) {
        QCOMPARE(::symlink(kind.mid(8).toLatin1().constData(), name), 0);
    } else if (kind == "link to a FIFO") {
        QCOMPARE(::mkfifo("pipe", 0644), 0);
        QCOMPARE(::symlink("pipe", name), 0);
    } else if (kind == "link to a directory") {
        QCOMPARE(::mkdir("folder", 0755), 0);
        QCOMPARE(::symlink("folder", name), 0);
    } else if (kind == "17 MiB sparse file") {
        makeSparse(name, 17 * mebibyte);
    } else if (kind == "read-only file") {
        putFile(name, "kept\r\n");
        QCOMPARE(::chmod(name, 0444), 0);
    } else if (kind == "file with no permission at all") {
        putFile(name, "kept\r\n");
        QCOMPARE(::chmod(name, 0000), 0);
    } else if (kind == "link to a read-only file") {
        putFile("real.TXT", "kept\r\n");
        QCOMPARE(::chmod("real.TXT", 0444), 0);
        QCOMPARE(::symlink("real.TXT", name), 0);
    } else {
        QFAIL(qPrintable("no such arrangement: " + kind));
    }
}

// What a person listing the file would see: its type, mode, size and, for a small regular
// file, its bytes; and the same for what a link points to.
QString facts(const char *name)
{
    auto describe = [](const struct stat &info, const char *path) {
        QString text = QStringLiteral("type %1 mode %2 size %3")
                           .arg(info.st_mode & S_IFMT, 0, 8)
                           .arg(info.st_mode & 07777, 0, 8)
                           .arg(qint64(info.st_size));
        if (S_ISCHR(info.st_mode))
            text += QStringLiteral(" device %1").arg(qulonglong(info.st_rdev));
        if (S_ISREG(info.st_mode) && info.st_size <= mebibyte)
            text += " bytes " + QString::fromLatin1(fileBytes(QFile::decodeName(path)).toHex());
        return text;
    };
    struct stat link {};
    struct stat target {};
    QString text = ::lstat(name, &link) == 0 ? describe(link, name) : QStringLiteral("missing");
    if (::stat(name, &target) == 0)
        text += " -> " + describe(target, name);
    return text;
}

// Every name in the working folder, hidden ones too.
QStringList entries(const QString &folder = QStringLiteral("."))
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestTextFile final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_umask = ::umask(022); }
    void cleanupTestCase() { ::umask(m_umask); }

    // Nothing but a regular file the user may write is ever written; whatever stood in the
    // file's place is exactly as it was, and no temporary file is left.
    void writeRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<WriteFailure>("failure");
        QTest::newRow("FIFO") << "FIFO" << WriteFailure::NotRegularFile;
        QTest::newRow("directory") << "directory" << WriteFailure::NotRegularFile;
        QTest::newRow("socket") << "socket" << WriteFailure::NotRegularFile;
        QTest::newRow("link to /dev/null") << "link to /dev/null" << WriteFailure::NotRegularFile;
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << WriteFailure::NotRegularFile;
        QTest::newRow("link to a FIFO") << "link to a FIFO" << WriteFailure::NotRegularFile;
        QTest::newRow("link to a directory") << "link to a directory" << WriteFailure::NotRegularFile;
        QTest::newRow("17 MiB sparse file") << "17 MiB sparse file" << WriteFailure::TooLarge;
        QTest::newRow("read-only file") << "read-only file" << WriteFailure::ReadOnly;
        QTest::newRow("no permission at all") << "file with no permission at all" << WriteFailure::ReadOnly;
        QTest::newRow("link to a read-only file") << "link to a read-only file" << WriteFailure::ReadOnly;
    }
    void writeRefused()
    {
        QFETCH(QString, kind);
        QFETCH(WriteFailure, failure);
        if (!canArrange(kind))
            QSKIP("this system has no such device");
        WorkingFolder folder;
        arrange(kind, "Note3.TXT");
        const QString before = facts("Note3.TXT");
        const QStringList names = entries();

        bool ranBeforeReplacing = false;
        const TextFile::WriteResult outcome =
            TextFile::writeAtomically("Note3.TXT", "new\r\n", [&ranBeforeReplacing] {
                ranBeforeReplacing = true;
                return true;
            });
        QVERIFY(!outcome);
        QVERIFY(!ranBeforeReplacing);
        QCOMPARE(outcome.failure, failure);
        QCOMPARE(facts("Note3.TXT"), before);
        QCOMPARE(entries(), names);
        QVERIFY(!isCharacterDevice("/dev/null") || facts("/dev/null").contains("type 20000"));
    }

    // A write-only file cannot be read, so whatever it holds is not written over; root may
    // read it, and then it is an ordinary file.
    void writeOnlyFileIsNotWrittenOver()
    {
        WorkingFolder folder;
        putFile("Note4.TXT", "hidden note\r\n");
        QCOMPARE(::chmod("Note4.TXT", 0200), 0);
        if (::access("Note4.TXT", R_OK) == 0)
            QSKIP("this user may read a write-only file (root)");
        QCOMPARE(TextFile::readFile("Note4.TXT").status, ReadStatus::Unreadable);
        const TextFile::WriteResult outcome = TextFile::writeAtomically("Note4.TXT", "new\r\n");
        QCOMPARE(outcome.failure, WriteFailure::Unreadable);
        QCOMPARE(::chmod("Note4.TXT", 0600), 0);
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("hidden note\r\n"));
        QCOMPARE(entries(), QStringList{"Note4.TXT"});
    }

    void writeSucceeds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");     // what writeAtomically is given
        QTest::addColumn<QString>("holder");   // the regular file that must now hold the bytes
        QTest::addColumn<int>("mode");         // its permission bits afterwards
        QTest::addColumn<bool>("linkKept");    // path is still a symbolic link
        QTest::newRow("new file takes 0666 less the umask") << "none" << "Note1.TXT" << "Note1.TXT" << 0644 << false;
        QTest::newRow("existing file keeps its bits") << "0640 file" << "Note1.TXT" << "Note1.TXT" << 0640 << false;
        QTest::newRow("link to a file in a subfolder")
            << "link" << "Note1.TXT" << "sub/real.TXT" << 0600 << true;
        QTest::newRow("link to a link") << "link to a link" << "Note1.TXT" << "sub/real.TXT" << 0600 << true;
        QTest::newRow("path with folders") << "none" << "sub/deeper/Note3.TXT" << "sub/deeper/Note3.TXT" << 0644 << false;
    }
    void writeSucceeds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QString, holder);
        QFETCH(int, mode);
        QFETCH(bool, linkKept);
        WorkingFolder folder;
        QVERIFY(QDir().mkpath("sub/deeper"));
        if (kind == "0640 file") {
            putFile("Note1.TXT", "old\r\n");
            QCOMPARE(::chmod("Note1.TXT", 0640), 0);
        } else if (kind == "link" || kind == "link to a link") {
            putFile("sub/real.TXT", "old\r\n");
            QCOMPARE(::chmod("sub/real.TXT", 0600), 0);
            if (kind == "link") {
                QCOMPARE(::symlink("sub/real.TXT", "Note1.TXT"), 0);
            } else {
                QCOMPARE(::symlink("real.TXT", "sub/middle"), 0);
                QCOMPARE(::symlink("sub/middle", "Note1.TXT"), 0);
            }
        }
        const QByteArray bytes("new text\r\n");
        QVERIFY(TextFile::writeAtomically(path, bytes));
        QCOMPARE(fileBytes(holder), bytes);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(holder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), mode);
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(S_ISLNK(info.st_mode), linkKept);
        // No temporary file stays in any of the folders.
        for (const QString &place : {QStringLiteral("."), QStringLiteral("sub"), QStringLiteral("sub/deeper")}) {
            for (const QString &name : entries(place))
                QVERIFY2(!name.contains("pinlets-save"), qPrintable(place + "/" + name));
        }
    }

    // A folder whose name is not UTF-8 works like any other.
    void folderNameNotUtf8()
    {
        WorkingFolder folder;
        QCOMPARE(::mkdir("caf\xe9", 0755), 0);
        QCOMPARE(::chdir("caf\xe9"), 0);
        const bool written = bool(TextFile::writeAtomically("Note1.TXT", "one\r\n"));
        const TextFile::ReadResult read = TextFile::readFile("Note1.TXT");
        const QStringList names = entries();
        QCOMPARE(::chdir(".."), 0);
        // Qt cannot name this folder to remove it, so it goes here, by its bytes.
        ::unlink("caf\xe9/Note1.TXT");
        QCOMPARE(::rmdir("caf\xe9"), 0);
        QVERIFY(written);
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.bytes, QByteArray("one\r\n"));
        QCOMPARE(names, QStringList{"Note1.TXT"});
    }

    // A write the system cuts short (here at a file size limit of 4,096 bytes, as a full disk
    // would) leaves the old file whole, removes the temporary file and says why.
    void shortWriteLeavesTheOldFile()
    {
        WorkingFolder folder;
        putFile("Note2.TXT", "old\r\n");
        TextFile::WriteResult outcome;
        {
            FileSizeLimit limit(4096);
            outcome = TextFile::writeAtomically("Note2.TXT", QByteArray(10002, 'x'), [] {
                [] { QFAIL("replacing after a short write"); }();
                return true;
            });
        }
        QVERIFY(!outcome);
        QCOMPARE(outcome.failure, WriteFailure::System);
        QCOMPARE(outcome.error, EFBIG);
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("old\r\n"));
        QCOMPARE(entries(), QStringList{"Note2.TXT"});
    }

    // What runs just before the new bytes take the file's place finds them whole and synced
    // beside it, and the file itself still as it was. When it refuses the replace (the file
    // changed meanwhile), the new bytes go and the file stays.
    void beforeReplacing_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<bool>("replaces");
        QTest::newRow("over an old file") << QByteArray("old\r\n") << true;
        QTest::newRow("a new file") << QByteArray() << true;
        QTest::newRow("over an old file, refused") << QByteArray("old\r\n") << false;
        QTest::newRow("a new file, refused") << QByteArray() << false;
    }
    void beforeReplacing()
    {
        QFETCH(QByteArray, old);
        QFETCH(bool, replaces);
        WorkingFolder folder;
        if (!old.isEmpty())
            putFile("Note2.TXT", old);
        const QByteArray before = old.isEmpty() ? QByteArray("<missing>") : old;
        int runs = 0;
        const TextFile::WriteResult outcome = TextFile::writeAtomically("Note2.TXT", "new\r\n", [&] {
            ++runs;
            [&] {
                QCOMPARE(fileBytes("Note2.TXT"), before);
                const QStringList beside = entries().filter(QRegularExpression("^\\.Note2\\.TXT\\.pinlets-save-[A-Za-z0-9]{6}$"));
                QCOMPARE(beside.size(), 1);
                QCOMPARE(fileBytes(beside.first()), QByteArray("new\r\n"));
            }();
            return replaces;
        });
        QCOMPARE(runs, 1);
        if (replaces) {
            QVERIFY(outcome);
            QCOMPARE(fileBytes("Note2.TXT"), QByteArray("new\r\n"));
            QCOMPARE(entries(), QStringList{"Note2.TXT"});
        } else {
            QCOMPARE(outcome.failure, WriteFailure::ChangedWhileSaving);
            QCOMPARE(fileBytes("Note2.TXT"), before);
            QCOMPARE(entries(), old.isEmpty() ? QStringList() : QStringList{"Note2.TXT"});
        }
    }

    void writeInAMissingFolderFails()
    {
        WorkingFolder folder;
        const TextFile::WriteResult outcome = TextFile::writeAtomically("nowhere/Note1.TXT", "x");
        QCOMPARE(outcome.failure, WriteFailure::System);
        QCOMPARE(outcome.error, ENOENT);
        QCOMPARE(entries(), QStringList());
    }

    // Every read ends at once and within the size limit, whatever stands in the file's place.
    void readFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ReadStatus>("status");
        QTest::addColumn<qint64>("size");
        QTest::newRow("missing") << "missing" << ReadStatus::Missing << qint64(0);
        QTest::newRow("empty file") << "empty file" << ReadStatus::Read << qint64(0);
        QTest::newRow("FIFO returns at once") << "FIFO" << ReadStatus::NotRegularFile << qint64(0);
        QTest::newRow("directory") << "directory" << ReadStatus::NotRegularFile << qint64(0);
        QTest::newRow("socket") << "socket" << ReadStatus::NotRegularFile << qint64(0);
        QTest::newRow("link to /dev/zero ends") << "link to /dev/zero" << ReadStatus::NotRegularFile << qint64(0);
        QTest::newRow("link to /dev/urandom ends") << "link to /dev/urandom" << ReadStatus::NotRegularFile << qint64(0);
        QTest::newRow("link to /dev/null") << "link to /dev/null" << ReadStatus::NotRegularFile << qint64(0);
        QTest::newRow("17 MiB sparse file") << "17 MiB sparse file" << ReadStatus::TooLarge << qint64(0);
        QTest::newRow("exactly 16 MiB is read") << "16 MiB sparse file" << ReadStatus::Read << qint64(16 * mebibyte);
        QTest::newRow("read-only file") << "read-only file" << ReadStatus::Read << qint64(6);
    }
    void readFile()
    {
        QFETCH(QString, kind);
        QFETCH(ReadStatus, status);
        QFETCH(qint64, size);
        if (!canArrange(kind))
            QSKIP("this system has no such device");
        WorkingFolder folder;
        if (kind == "empty file")
            putFile("Note3.TXT", QByteArray());
        else if (kind == "16 MiB sparse file")
            makeSparse("Note3.TXT", 16 * mebibyte);
        else if (kind != "missing")
            arrange(kind, "Note3.TXT");
        const TextFile::ReadResult read = TextFile::readFile("Note3.TXT");
        QCOMPARE(read.status, status);
        QCOMPARE(qint64(read.bytes.size()), size);
        QCOMPARE(TextFile::read("Note3.TXT").has_value(), status == ReadStatus::Read);
    }

    void readPrefixCutsALongFile()
    {
        WorkingFolder folder;
        putFile("Note12.TXT", QByteArray(3000, 'a') + "\r\n");
        QCOMPARE(TextFile::readPrefix("Note12.TXT", 1000), QByteArray(1000, 'a'));
        QCOMPARE(TextFile::readPrefix("Note12.TXT", 5000), QByteArray(3000, 'a') + "\r\n");
        QVERIFY(!TextFile::readPrefix("missing.TXT", 1000).has_value());
        QCOMPARE(::mkfifo("pipe", 0644), 0);
        QVERIFY(!TextFile::readPrefix("pipe", 1000).has_value());
    }

    // Only the program's own temporary files go; everything else in the folder stays.
    void removeLeftovers_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("remaining");
        const QStringList others{"Note1.TXT", "Note1.TXT.bak", "Note1.TXT.IoWoYs", ".Note1.TXT.pinlets-save-abc12",
                                 ".Note1.TXT.pinlets-save-abc1234", "Note1.TXT.pinlets-save-abc123",
                                 ".Note1.TXT.pinlets-save-ab_123", ".pinlets-save-abc123"};
        QTest::newRow("working folder") << "." << (others + QStringList{".Note1.TXT.pinlets-save-AbC123",
                                                                         ".Note12.TXT.pinlets-save-zzzzzz"})
                                        << others;
        QTest::newRow("a subfolder") << "sub" << QStringList{".Note3.TXT.pinlets-save-X1y2Z3", "Note3.TXT"}
                                     << QStringList{"Note3.TXT"};
        QTest::newRow("nothing to remove") << "." << QStringList{"Note1.TXT"} << QStringList{"Note1.TXT"};
    }
    void removeLeftovers()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(QStringList, remaining);
        WorkingFolder working;
        QDir().mkdir("sub");
        for (const QString &name : files)
            putFile(folder + "/" + name, "x");
        // A folder and a link under a leftover's name are not files this program made.
        QVERIFY(QDir().mkdir(folder + "/.Note5.TXT.pinlets-save-dir123"));
        QCOMPARE(::symlink("Note1.TXT", QFile::encodeName(folder + "/.Note6.TXT.pinlets-save-lnk123").constData()), 0);
        remaining << ".Note5.TXT.pinlets-save-dir123" << ".Note6.TXT.pinlets-save-lnk123";
        if (folder == "." )
            remaining << "sub";
        remaining.sort();

        TextFile::removeLeftovers(folder);
        QStringList left = entries(folder);
        left.sort();
        QCOMPARE(left, remaining);
    }

    // What a Delete leaves: the file goes and remove() says so, or it stays and remove() says
    // it did not go. A folder this user may only pass through cannot be synced, but the file is
    // gone all the same.
    void remove_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("remaining"); // every name left under the working folder
        QTest::newRow("a note file") << "file" << "Note2.TXT" << true << QStringList{"Note1.TXT", "sub", "sub/Note3.TXT"};
        QTest::newRow("a note in a subfolder")
            << "file" << "sub/Note3.TXT" << true << QStringList{"Note1.TXT", "Note2.TXT", "sub"};
        QTest::newRow("a missing file") << "file" << "Note9.TXT" << false
                                        << QStringList{"Note1.TXT", "Note2.TXT", "sub", "sub/Note3.TXT"};
        QTest::newRow("a folder in the file's place") << "folder" << "Note4.TXT" << false
                                                      << QStringList{"Note1.TXT", "Note2.TXT", "Note4.TXT", "sub", "sub/Note3.TXT"};
        QTest::newRow("a link goes, the file it points to stays")
            << "link" << "Note5.TXT" << true << QStringList{"Note1.TXT", "Note2.TXT", "sub", "sub/Note3.TXT"};
        QTest::newRow("a folder this user may only pass through")
            << "pass-through folder" << "sub/Note3.TXT" << true << QStringList{"Note1.TXT", "Note2.TXT", "sub"};
        QTest::newRow("a read-only folder") << "read-only folder" << "sub/Note3.TXT" << false
                                            << QStringList{"Note1.TXT", "Note2.TXT", "sub", "sub/Note3.TXT"};
    }
    void remove()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(bool, removed);
        QFETCH(QStringList, remaining);
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        putFile("Note2.TXT", "two\r\n");
        QVERIFY(QDir().mkdir("sub"));
        putFile("sub/Note3.TXT", "three\r\n");
        if (kind == "folder")
            QCOMPARE(::mkdir("Note4.TXT", 0755), 0);
        else if (kind == "link")
            QCOMPARE(::symlink("Note1.TXT", "Note5.TXT"), 0);
        else if (kind == "pass-through folder")
            QCOMPARE(::chmod("sub", 0300), 0);
        else if (kind == "read-only folder")
            QCOMPARE(::chmod("sub", 0500), 0);
        const bool outcome = TextFile::remove(path);
        // The folder is listed, and later removed, with its usual mode.
        QCOMPARE(::chmod("sub", 0755), 0);
        if (kind == "read-only folder" && outcome && ::geteuid() == 0)
            QSKIP("root may remove files from a read-only folder");
        QCOMPARE(outcome, removed);
        QStringList left = entries();
        for (const QString &name : entries("sub"))
            left << "sub/" + name;
        left.sort();
        QCOMPARE(left, remaining);
        // Note 1 is never the one removed: a link to it goes alone.
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one\r\n"));
    }

    // A file of the working folder removed by its bare name: gone, and said to be, also when
    // it was gone already.
    void removeDurablyInTheWorkingFolder_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("a file there") << true;
        QTest::newRow("a file gone already") << false;
    }
    void removeDurablyInTheWorkingFolder()
    {
        QFETCH(bool, present);
        WorkingFolder folder;
        if (present)
            putFile("Note3.sync-conflict-20261221-104726-PO4EPSZ.TXT", "three\r\n");
        QVERIFY(TextFile::removeDurably("Note3.sync-conflict-20261221-104726-PO4EPSZ.TXT"));
        QCOMPARE(entries(), QStringList());
    }

private:
    mode_t m_umask = 022;
};

QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"

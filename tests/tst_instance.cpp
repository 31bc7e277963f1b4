/*
 * Tests the two parts that keep one running copy per folder: a lock file in .pinlets under the
 * current folder, and a local socket through which a later start asks the running copy to show
 * itself. The lock tests step into a fresh folder and use relative paths, so they depend on the
 * working directory, which belongs to the whole process and is put back afterwards. The socket
 * tests use a new name each time and need the event loop to run before a request is reported.
 */
#include "platform/instancechannel.h"
#include "platform/posix/instancelock.h"
#include "tests/support/notefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Runs the test in a folder of its own, reached through a byte path that is not valid text,
// and goes back afterwards.
class OddlyNamedFolder final
{
public:
    // Tests must check entered() before they touch a file: if either step fails, the process is
    // still in its old folder and relative paths would land there.
    OddlyNamedFolder()
    {
        // An open descriptor leads back to the old folder without needing its path.
        m_previous = ::open(".", O_RDONLY | O_DIRECTORY);
        m_path = QFile::encodeName(m_root.path()) + "/notes-\xff\xfe";
        if (::mkdir(m_path.constData(), 0755) == 0 && ::chdir(m_path.constData()) == 0)
            m_entered = true;
    }
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time m_root cleans up.
    ~OddlyNamedFolder()
    {
        if (m_previous >= 0) {
            [[maybe_unused]] const int back = ::fchdir(m_previous);
            ::close(m_previous);
        }
    }
    bool entered() const { return m_entered; }
    QByteArray path() const { return m_path; }

private:
    QTemporaryDir m_root;
    QByteArray m_path;
    int m_previous = -1;
    bool m_entered = false;
};

// The pid of a process that has ended and been reaped.
qint64 deadPid()
{
    // The child leaves by _exit, so it runs none of the exit handlers and flushes none of the
    // buffers it inherited. Waiting for it matters too: an unreaped child still occupies its pid
    // and would look alive.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A lock file as QLockFile writes it, for a process with this pid and this program name.
QByteArray lockContents(qint64 pid, const QByteArray &program)
{
    // For pid 123 this gives "123", the program and the host, each on its own line. The host must
    // be this machine's, since a pid says nothing about processes elsewhere.
    return QByteArray::number(pid) + '\n' + program + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

QByteArray ownProgramName()
{
    // QLockFile compares the name in the file with that of the process holding the pid, so a lock
    // that is to look live needs the test program's real name.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
}

} // namespace

class TestInstance final : public QObject
{
    Q_OBJECT

private slots:
    void claim_data()
    {
        QTest::addColumn<QByteArray>("leftBehind"); // the lock file found at the start; empty: none
        QTest::addColumn<bool>("ageIt");            // its time put an hour back
        QTest::addColumn<int>("expected");
        // The test's own pid serves as one that is certainly running.
        const qint64 self = QCoreApplication::applicationPid();
        QTest::newRow("no lock yet") << QByteArray() << false << int(InstanceLock::Claim::Taken);
        QTest::newRow("a copy killed with -9 left its lock")
            << lockContents(deadPid(), "pinlets") << false << int(InstanceLock::Claim::Taken);
        QTest::newRow("a live copy holds it")
            << lockContents(self, ownProgramName()) << false << int(InstanceLock::Claim::HeldByOther);
        // An hour is far beyond QLockFile's default stale time of 30 seconds, so this row passes
        // only if age alone does not release a lock.
        QTest::newRow("a live copy that has run for an hour holds it")
            << lockContents(self, ownProgramName()) << true << int(InstanceLock::Claim::HeldByOther);
        // The pid is alive but the name differs, which marks the lock as left over from an earlier
        // process.
        QTest::newRow("its pid now belongs to another program")
            << lockContents(self, "someotherprogram") << false << int(InstanceLock::Claim::Taken);
    }
    void claim()
    {
        QFETCH(QByteArray, leftBehind);
        QFETCH(bool, ageIt);
        QFETCH(int, expected);
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        if (!leftBehind.isEmpty()) {
            QVERIFY(QDir().mkdir(".pinlets"));
            putFile(".pinlets/instance.lock", leftBehind);
            if (ageIt) {
                struct utimbuf anHourAgo {::time(nullptr) - 3600, ::time(nullptr) - 3600};
                QCOMPARE(::utime(".pinlets/instance.lock", &anHourAgo), 0);
            }
        }
        InstanceLock lock;
        QCOMPARE(int(lock.claim()), expected);
        // A taken lock must now name this process: the text before the first line break is the
        // pid.
        if (expected == int(InstanceLock::Claim::Taken))
            QCOMPARE(fileBytes(".pinlets/instance.lock").split('\n').value(0),
                     QByteArray::number(QCoreApplication::applicationPid()));
        else
            QCOMPARE(fileBytes(".pinlets/instance.lock"), leftBehind); // another's lock stays as it was
    }

    void secondClaimInTheSameFolderIsRefusedUntilTheFirstEnds()
    {
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        {
            // Both locks are in one process, so a matching pid does not let the second in. The
            // inner scope ends both, after which the file must be gone and the folder free again.
            InstanceLock first;
            QCOMPARE(first.claim(), InstanceLock::Claim::Taken);
            InstanceLock second;
            QCOMPARE(second.claim(), InstanceLock::Claim::HeldByOther);
        }
        QVERIFY(!QFile::exists(".pinlets/instance.lock"));
        InstanceLock later;
        QCOMPARE(later.claim(), InstanceLock::Claim::Taken);
    }

    void lockFolderIsTheUsersOwn()
    {
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        // With no umask the mode found below is the one the lock code asked for; a strict umask
        // could hide a mode that is too wide. It is restored before any check can return early.
        const mode_t previous = ::umask(0);
        InstanceLock lock;
        const InstanceLock::Claim claim = lock.claim();
        ::umask(previous);
        QCOMPARE(claim, InstanceLock::Claim::Taken);
        struct stat info {};
        QCOMPARE(::stat(".pinlets", &info), 0);
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky.
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        // The lock lives in the folder the program runs in, never anywhere else.
        QCOMPARE(::access((folder.path() + "/.pinlets/instance.lock").constData(), F_OK), 0);
    }

    void folderThatCannotHoldALockRunsUnguarded()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder; the end-to-end test covers it with a read-only mount");
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        // Without write permission the .pinlets folder cannot be created.
        QCOMPARE(::chmod(".", 0555), 0);
        InstanceLock lock;
        // The result is kept until the mode is put back, because a failing QCOMPARE returns at
        // once and would leave the folder read-only for the clean-up.
        const InstanceLock::Claim claim = lock.claim();
        ::chmod(".", 0755);
        QCOMPARE(claim, InstanceLock::Claim::Unavailable);
        QVERIFY(!QFileInfo::exists(".pinlets"));
    }

    void channelNameIsTheUserAndTheFolderItself()
    {
        QCOMPARE(InstanceChannel::nameFor(1000, 2049, 131), QStringLiteral("pinlets-1000-2049-131"));

        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir("a") && QDir(root.path()).mkdir("b"));
        QVERIFY(QFile::link(root.path() + "/a", root.path() + "/link-to-a"));
        // Changes the working folder of the whole process for one call, then restores it.
        auto nameIn = [](const QString &path) {
            const QString previous = QDir::currentPath();
            QDir::setCurrent(path);
            const QString name = InstanceChannel::nameForWorkingFolder();
            QDir::setCurrent(previous);
            return name;
        };
        const QString a = nameIn(root.path() + "/a");
        QVERIFY(a.startsWith(QStringLiteral("pinlets-%1-").arg(::getuid())));
        // Reached through a link, the folder gives the same name: the folder counts, not the path
        // used to reach it.
        QCOMPARE(nameIn(root.path() + "/link-to-a"), a);
        QVERIFY(nameIn(root.path() + "/b") != a);
    }

    void laterStartAsksTheRunningCopyToShow()
    {
        const QString name = uniqueName();
        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        QVERIFY(channel.listen(name));
        QVERIFY(InstanceChannel::askToShow(name, 2000));
        // The spy's wait sees only signals emitted after it starts, so askToShow has to return
        // before the channel, in this same thread, has handled the request.
        QVERIFY(shown.wait(2000));
        QCOMPARE(shown.count(), 1);
    }

    void strayConnectionShowsNothing_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("another word") << QByteArray("quit\n");
        // The beginning of a request followed by a disconnect must not pass for a whole one.
        QTest::newRow("half a request") << QByteArray("sh");
    }
    void strayConnectionShowsNothing()
    {
        QFETCH(QByteArray, sent);
        const QString name = uniqueName();
        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        QVERIFY(channel.listen(name));
        QLocalSocket stray;
        stray.connectToServer(name);
        QVERIFY(stray.waitForConnected(2000));
        stray.write(sent);
        // With nothing to write, waitForBytesWritten returns false, so the empty row is let
        // through by the second condition.
        QVERIFY(stray.waitForBytesWritten(2000) || sent.isEmpty());
        stray.disconnectFromServer();
        // A real request after the stray one is still heard, so the stray one was handled.
        QVERIFY(InstanceChannel::askToShow(name, 2000));
        QVERIFY(shown.wait(2000));
        // One stray and one real connection must give 1; a count of 2 would mean the stray one was
        // taken as a request.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 500);
    }

    void nameLeftByACrashedCopyIsTakenOver()
    {
        const QString name = uniqueName();
        // On Unix, QLocalServer places a plain name in the temporary folder, so this is the path
        // the channel will want.
        const QByteArray path = QFile::encodeName(QDir::tempPath() + '/' + name);
        // A socket file that nobody listens on, as a copy killed with -9 leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        // bind creates the socket file and closing the descriptor does not remove it, which leaves
        // the name occupied with no listener.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFile::exists(QFile::decodeName(path)));

        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        // A plain bind would fail on the existing file, so listen has to clear it. The request
        // that follows shows that the new socket is the one reached.
        QVERIFY(channel.listen(name));
        QVERIFY(InstanceChannel::askToShow(name, 2000));
        QVERIFY(shown.wait(2000));
    }

    void askingWhenNobodyListensFails()
    {
        QVERIFY(!InstanceChannel::askToShow(uniqueName(), 300));
    }

private:
    static QString uniqueName()
    {
        // The counter separates names within a run, and the pid separates test processes that run
        // at the same time.
        static int counter = 0;
        return QStringLiteral("pinlets-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    }
};

// A QCoreApplication is enough for sockets, signals and the pid, so no display is needed.
QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"

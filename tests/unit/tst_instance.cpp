/*
 * Checks that one copy of the program at a time holds a notes folder, and that a later start can
 * ask the running copy to show itself. The tests change into a fresh folder, claim it through
 * InstanceLock, and pass the channel path it gives to InstanceChannel. Locks and sockets are then
 * examined with plain system calls, so the results do not rest on the classes under test alone.
 * The working folder and XDG_RUNTIME_DIR belong to the whole process and decide the expected
 * paths, so both must be set before a claim and stay as they are until the paths have been
 * compared. Forked children play killed copies and other users; the parent waits for them and
 * reads their exit codes.
 */
#include "platform/posix/instancechannel.h"
#include "platform/posix/instancelock.h"
#include "tests/support/notefiles.h"
#include "tests/support/scopedvariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the test in a folder of its own, reached through a byte path that is not valid text,
// and goes back afterwards.
class OddlyNamedFolder final
{
public:
    // A constructor cannot fail a test, so success is only recorded, and each test asks entered()
    // before going on.
    OddlyNamedFolder()
    {
        // The old folder is kept as an open descriptor, so the way back does not depend on its
        // path.
        m_previous = ::open(".", O_RDONLY | O_DIRECTORY);
        // The bytes ff and fe never occur in UTF-8, so a QString cannot carry this name unharmed;
        // that is why the folder is made and entered with system calls on bytes.
        m_path = QFile::encodeName(m_root.path()) + "/notes-\xff\xfe";
        if (::mkdir(m_path.constData(), 0755) == 0 && ::chdir(m_path.constData()) == 0)
            m_entered = true;
    }
    ~OddlyNamedFolder()
    {
        // Leaves the folder before deleting it. The removal runs while m_root still exists, so
        // QTemporaryDir afterwards finds nothing in it that it cannot name. FTW_DEPTH visits
        // contents before their folder, as remove() needs an empty one, and FTW_PHYS keeps the
        // walk from following links out of the tree.
        if (m_previous >= 0) {
            [[maybe_unused]] const int back = ::fchdir(m_previous);
            ::close(m_previous);
        }
        // QTemporaryDir cannot remove a name that is not text, so the folder goes by its bytes.
        ::nftw(m_path.constData(), [](const char *path, const struct stat *, int, FTW *) { return ::remove(path); },
               16, FTW_DEPTH | FTW_PHYS);
    }
    bool entered() const { return m_entered; }
    QByteArray path() const { return m_path; }
    // The parent folder, whose name is ordinary text. Tests put things here that must lie outside
    // the notes folder but vanish with it.
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QByteArray m_path;
    int m_previous = -1;
    bool m_entered = false;
};

// A runtime folder for one test, in /tmp so that the socket paths in it stay short.
class ScopedRuntime final
{
public:
    ScopedRuntime() : m_variable("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path())) {}
    QString path() const { return m_dir.path(); }
    QByteArray nativePath() const { return QFile::encodeName(m_dir.path()); }

private:
    // Must stay above m_variable: members are built in this order, and the variable takes its
    // value from the folder's path. On the way out the variable goes first, while the folder still
    // exists.
    QTemporaryDir m_dir{QStringLiteral("/tmp/pinlets-tst-XXXXXX")};
    ScopedVariable m_variable;
};

// "<device>-<inode>" of the working folder, as the lock and the socket are named.
QByteArray workingFolderKey()
{
    // Device and inode identify the folder itself, not the path used to reach it: a folder with
    // inode 131 on device 2049 gives "2049-131" through a link as well. The result is empty when
    // stat fails.
    struct stat info {};
    if (::stat(".", &info) != 0)
        return {};
    return QByteArray::number(quint64(info.st_dev)) + '-' + QByteArray::number(quint64(info.st_ino));
}

QString lockPathIn(const QString &runtime)
{
    // Computed from the working folder at the moment of the call, so it names the lock of a claim
    // only while the process is still in the folder where that claim was made.
    return runtime + QStringLiteral("/pinlets/") + QString::fromLatin1(workingFolderKey()) + QStringLiteral(".lock");
}

QString socketPathIn(const QString &runtime)
{
    return runtime + QStringLiteral("/pinlets/") + QString::fromLatin1(workingFolderKey()) + QStringLiteral(".socket");
}

// Whether a lock on the file could be taken now, in another open file of it.
bool isFree(const QString &path)
{
    // A missing file or a symbolic link cannot be opened here and counts as not free, so false
    // alone does not prove that somebody holds the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // LOCK_NB makes the call return at once instead of waiting for the holder. The new descriptor
    // is a separate open file, so this conflicts even with a lock of the same process; closing it
    // gives up whatever was taken.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Waits, serving the event loop, for a child to end; its wait status, or -1 when it still runs.
int waitForChild(pid_t child)
{
    int status = -1;
    // Polls with WNOHANG because a blocking wait would stop the event loop, and a child talking to
    // a channel in this process would then wait for an answer that never comes. After ten seconds
    // the result is -1, which WIFEXITED does not accept as a normal exit.
    const bool ended = QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000);
    return ended ? status : -1;
}

// A socket at the path that nobody listens on, as a copy killed with -9 leaves it.
bool leaveDeadSocket(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Cuts off what does not fit, so a path that is too long would put the socket under another
    // name; callers pass short paths.
    qstrncpy(address.sun_path, native.constData(), sizeof address.sun_path);
    // bind() creates the socket file and close() does not remove it. As listen() is never called,
    // later connections to it are refused.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// In a forked child: becomes the user nobody for good; false when that fails.
bool becomeNobody(const passwd &nobody)
{
    // The order is fixed: once the user id is given up, the process may no longer change its
    // groups. Real, effective and saved ids are all set, so no way back to root remains.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody.pw_gid, nobody.pw_gid, nobody.pw_gid) == 0
           && ::setresuid(nobody.pw_uid, nobody.pw_uid, nobody.pw_uid) == 0;
}

// Kills a child that is still running when the test leaves early.
class ChildGuard final
{
public:
    explicit ChildGuard(pid_t child) : m_child(child) {}
    ~ChildGuard()
    {
        // waitpid() returns 0 only for a child that is still running. If the test has already
        // collected it, the call fails and nothing is killed, so a process that has since been
        // given the same number is not hit. The second wait collects the killed child.
        if (m_child > 0 && ::waitpid(m_child, nullptr, WNOHANG) == 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }

private:
    pid_t m_child;
};

// The states of the runtime folder, or of pinlets inside it, that
// runtimeFolderThatCannotBeTrusted() sets up before claiming.
enum class Setup {
    PinletsLinkToOwnFolder,
    PinletsRegularFile,
    PinletsOpenToOthers,
    PinletsOfAnotherUser,
    RuntimeWritableByAll,
    RuntimeWritableByAllSticky,
    RuntimeOfAnotherUser,
};

} // namespace

// Lets Qt Test hold these types in data columns. The macros specialise a Qt template and so have
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(InstanceLock::Claim)

class TestInstance final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. Every claim then goes to this private folder, except where a
    // test sets the variable anew for itself.
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void secondClaimInTheSameFolderIsHeldUntilTheFirstEnds()
    {
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        // With no umask, the modes checked below can only come from what the lock asks for. The
        // old mask is put back before the first comparison, because a failed one leaves the
        // function.
        const mode_t previous = ::umask(0);
        {
            InstanceLock first;
            const InstanceLock::Claim claim = first.claim();
            ::umask(previous);
            QCOMPARE(claim, InstanceLock::Claim::Taken);
            // flock belongs to the open file, so a second lock of this process is another copy's.
            InstanceLock second;
            QCOMPARE(second.claim(), InstanceLock::Claim::HeldByOther);
            // The copy that is turned away still learns the channel's path, which it needs to
            // reach the holder.
            QCOMPARE(second.channelPath(), socketPathIn(m_runtime.path()));
            QVERIFY(!isFree(lockPathIn(m_runtime.path())));

            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(m_runtime.path() + "/pinlets").constData(), &info), 0);
            // The mask 07777 takes in the set-id and sticky bits as well, so any extra bit fails
            // the comparison.
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
            // lstat, unlike stat, would show a link in place of the lock file.
            QCOMPARE(::lstat(QFile::encodeName(lockPathIn(m_runtime.path())).constData(), &info), 0);
            QVERIFY(S_ISREG(info.st_mode));
            QCOMPARE(info.st_mode & 07777, mode_t(0600));
            // Nothing of the lock is in the notes folder, which the user may sync or share.
            QCOMPARE(QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList());
        }
        // The first lock ended with the block above. That isFree() can open the file also shows
        // that the lock file itself stays behind.
        QVERIFY(isFree(lockPathIn(m_runtime.path())));
        InstanceLock later;
        QCOMPARE(later.claim(), InstanceLock::Claim::Taken);
    }

    void aCopyKilledWhileHoldingTheFolderLeavesItFree()
    {
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        // The pipe tells the parent when the child has made its claim, so neither side has to
        // guess at a delay.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            // Made after the fork, so the child has an open file of its own. A lock taken before
            // it would be shared by both processes and outlive the child's death.
            InstanceLock lock;
            const char answer = lock.claim() == InstanceLock::Claim::Taken ? 'T' : 'n';
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
            // The child must never return into the test function, where it would run the remaining
            // tests a second time; it stays here until it is killed.
            for (;;)
                ::pause();
        }
        ChildGuard guard(child);
        ::close(ready[1]);
        char answer = 0;
        // Blocks until the child answers. As the parent has closed its own writing end, a child
        // that dies early gives 0 here instead of a wait without end.
        const ssize_t got = ::read(ready[0], &answer, 1);
        ::close(ready[0]);
        QCOMPARE(got, ssize_t(1));
        QCOMPARE(answer, 'T');
        {
            // Shows that the child's claim really holds before it is killed; without this, the
            // claim at the end would prove little.
            InstanceLock meanwhile;
            QCOMPARE(meanwhile.claim(), InstanceLock::Claim::HeldByOther);
        }
        // SIGKILL lets no destructor run, so only the kernel can lift the lock, which it does on
        // closing the dead process's files.
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting for the end makes sure those files are closed before the next claim; right after
        // kill() they might not be.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(QFileInfo::exists(lockPathIn(m_runtime.path()))); // the killed copy left its file
        InstanceLock after;
        QCOMPARE(after.claim(), InstanceLock::Claim::Taken);
    }

    void aLockBroughtFromAnotherMachineHoldsNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("another machine's copy") << QByteArray("12345\nother-host\n");
        // The hardest row: process number and host name both fit a running program, so a claim
        // that went by the contents would take the folder for held.
        QTest::newRow("this process on this machine")
            << QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
        QTest::newRow("empty") << QByteArray();
        // The length is given because the zero byte would otherwise end the array after two bytes.
        QTest::newRow("bytes that are no text") << QByteArray("\xff\xfe\x00\x01", 4);
    }
    void aLockBroughtFromAnotherMachineHoldsNothing()
    {
        QFETCH(QByteArray, contents);
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        // Relative paths work here because the process is inside the folder, whose full path is
        // not valid text.
        QVERIFY(QDir().mkdir(".pinlets"));
        putFile(".pinlets/instance.lock", contents);
        InstanceLock lock;
        QCOMPARE(lock.claim(), InstanceLock::Claim::Taken);
        QCOMPARE(fileBytes(".pinlets/instance.lock"), contents); // the old file stays as it came
        // The lock that counts is the one in the runtime folder, and this claim holds it.
        QVERIFY(!isFree(lockPathIn(m_runtime.path())));
    }

    void twoPathsOfOneFolderMeetTwoFoldersDont_data()
    {
        QTest::addColumn<QString>("second"); // where the second start runs, from the test's root
        QTest::addColumn<InstanceLock::Claim>("expected");
        QTest::newRow("a link to the folder") << "link-to-a" << InstanceLock::Claim::HeldByOther;
        QTest::newRow("a path through another folder") << "b/../a" << InstanceLock::Claim::HeldByOther;
        QTest::newRow("another folder") << "b" << InstanceLock::Claim::Taken;
        QTest::newRow("a folder inside it") << "a/inner" << InstanceLock::Claim::Taken;
    }
    void twoPathsOfOneFolderMeetTwoFoldersDont()
    {
        QFETCH(QString, second);
        QFETCH(InstanceLock::Claim, expected);
        QTemporaryDir root;
        // Builds a, a/inner and b; together with the link below, these are all the places that the
        // rows start from.
        QVERIFY(QDir(root.path()).mkpath("a/inner") && QDir(root.path()).mkdir("b"));
        QVERIFY(QFile::link(root.path() + "/a", root.path() + "/link-to-a"));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root.path() + "/a"));
        // Stays alive through the second claim, otherwise every row would end in Taken.
        InstanceLock first;
        const InstanceLock::Claim firstClaim = first.claim();
        QVERIFY(QDir::setCurrent(root.path() + '/' + second));
        InstanceLock later;
        const InstanceLock::Claim laterClaim = later.claim();
        // Goes back before the results are compared, since a failed comparison would otherwise
        // leave the process in a folder that is about to be deleted.
        QDir::setCurrent(previous);
        QCOMPARE(firstClaim, InstanceLock::Claim::Taken);
        QCOMPARE(laterClaim, expected);
        // The channel paths must agree exactly when the claims meet: equal for the link and for
        // b/../a, different for b and a/inner.
        QCOMPARE(later.channelPath() == first.channelPath(), expected == InstanceLock::Claim::HeldByOther);
    }

    void runtimeFolderThatCannotBeTrusted_data()
    {
        QTest::addColumn<Setup>("setup");
        // Marks the rows that give a folder to another user, which an ordinary user is not allowed
        // to do.
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<InstanceLock::Claim>("expected");
        QTest::addColumn<QString>("problem"); // %1 is the runtime folder
        using C = InstanceLock::Claim;
        QTest::newRow("pinlets a link to a folder of the user")
            << Setup::PinletsLinkToOwnFolder << false << C::Unavailable << "%1/pinlets is a symbolic link";
        QTest::newRow("pinlets a regular file")
            << Setup::PinletsRegularFile << false << C::Unavailable << "%1/pinlets is not a folder";
        QTest::newRow("pinlets the user's own, open to others") << Setup::PinletsOpenToOthers << false << C::Taken << "";
        QTest::newRow("pinlets owned by another user")
            << Setup::PinletsOfAnotherUser << true << C::Unavailable << "%1/pinlets belongs to another user";
        QTest::newRow("the runtime folder writable by all")
            << Setup::RuntimeWritableByAll << false << C::Unavailable << "%1 can be changed by other users";
        QTest::newRow("the runtime folder writable by all, sticky")
            << Setup::RuntimeWritableByAllSticky << false << C::Taken << "";
        QTest::newRow("the runtime folder of another user")
            << Setup::RuntimeOfAnotherUser << true << C::Unavailable << "%1 belongs to another user";
    }
    void runtimeFolderThatCannotBeTrusted()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, needsRoot);
        QFETCH(InstanceLock::Claim, expected);
        QFETCH(QString, problem);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        // May be null; the rows that use it are skipped in that case, and the others never look at
        // it.
        const passwd *nobody = ::getpwnam("nobody");
        if (needsRoot && !nobody)
            QSKIP("there is no user nobody");
        // A fresh runtime folder for each row, because the changes made below would spoil the
        // shared one for later tests.
        ScopedRuntime runtime;
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        const QByteArray pinlets = runtime.nativePath() + "/pinlets";
        // Lies beside the notes folder, so whatever appears in it can only have come through the
        // link.
        const QByteArray elsewhere = QFile::encodeName(folder.root()) + "/elsewhere";
        switch (setup) {
        case Setup::PinletsLinkToOwnFolder:
            QCOMPARE(::mkdir(elsewhere.constData(), 0700), 0);
            QCOMPARE(::symlink(elsewhere.constData(), pinlets.constData()), 0);
            break;
        case Setup::PinletsRegularFile:
            putFile(QFile::decodeName(pinlets), "not a folder\n");
            break;
        case Setup::PinletsOpenToOthers:
            QCOMPARE(::mkdir(pinlets.constData(), 0700), 0);
            // The mode passed to mkdir() is reduced by the umask; chmod() sets exactly 0755. The
            // row expects the claim to succeed and, further down, the mode to be 0700, so the
            // claim has to narrow it.
            QCOMPARE(::chmod(pinlets.constData(), 0755), 0);
            break;
        case Setup::PinletsOfAnotherUser:
            QCOMPARE(::mkdir(pinlets.constData(), 0700), 0);
            QCOMPARE(::chown(pinlets.constData(), nobody->pw_uid, nobody->pw_gid), 0);
            break;
        case Setup::RuntimeWritableByAll:
            // Write access without the sticky bit lets any user rename or replace pinlets, even
            // one that belongs to somebody else.
            QCOMPARE(::chmod(runtime.nativePath().constData(), 0777), 0);
            break;
        case Setup::RuntimeWritableByAllSticky:
            // The same access with the sticky bit, as /tmp has it: others may add entries but
            // cannot remove or rename those of this user, so the claim is expected to succeed.
            QCOMPARE(::chmod(runtime.nativePath().constData(), 01777), 0);
            break;
        case Setup::RuntimeOfAnotherUser:
            QCOMPARE(::chown(runtime.nativePath().constData(), nobody->pw_uid, nobody->pw_gid), 0);
            // 0755 gives others no write access, so the owner is the only thing left to object to.
            QCOMPARE(::chmod(runtime.nativePath().constData(), 0755), 0);
            break;
        }
        InstanceLock lock;
        QCOMPARE(lock.claim(), expected);
        if (expected == InstanceLock::Claim::Taken) {
            QCOMPARE(lock.channelPath(), socketPathIn(runtime.path()));
            struct stat info {};
            QCOMPARE(::lstat(pinlets.constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
            QVERIFY(!isFree(lockPathIn(runtime.path())));
        } else {
            // The rows write %1 for the runtime folder, since its name is not known until the test
            // runs.
            QCOMPARE(lock.problem(), problem.arg(runtime.path()));
        }
        // Nothing was put where the link led.
        if (setup == Setup::PinletsLinkToOwnFolder)
            QCOMPARE(QDir(QFile::decodeName(elsewhere)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
    }

    void lockFileThatIsALinkIsNotFollowed_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("a link to a file of the user") << true;
        // Opening a dangling link with O_CREAT would create its target, so this row fails if the
        // claim follows the link while making its file.
        QTest::newRow("a link to nothing") << false;
    }
    void lockFileThatIsALinkIsNotFollowed()
    {
        QFETCH(bool, targetExists);
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        // The folder may not exist yet when this test runs alone, and the link has to be in place
        // before the claim.
        QVERIFY(QDir().mkpath(m_runtime.path() + "/pinlets"));
        const QString target = folder.root() + "/target";
        if (targetExists)
            putFile(target, "keep me\n");
        // An earlier test's folder may have had this folder's inode, and its lock file stays.
        QFile::remove(lockPathIn(m_runtime.path()));
        QVERIFY(QFile::link(target, lockPathIn(m_runtime.path())));
        InstanceLock lock;
        QCOMPARE(lock.claim(), InstanceLock::Claim::Unavailable);
        QCOMPARE(lock.problem(), lockPathIn(m_runtime.path()) + " is a symbolic link");
        // The claim must not clear the link away either.
        QVERIFY(QFileInfo(lockPathIn(m_runtime.path())).isSymLink());
        if (targetExists) {
            QCOMPARE(fileBytes(target), QByteArray("keep me\n"));
            // Unchanged contents would not show a lock taken through the link, so that is tried
            // separately.
            QVERIFY(isFree(target));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
        // The shared runtime folder outlives this test, and a later notes folder that got the same
        // inode would run into the link.
        QVERIFY(QFile::remove(lockPathIn(m_runtime.path())));
    }

    void withoutAUsableRuntimeVariable_data()
    {
        QTest::addColumn<QByteArray>("value"); // null: unset
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        // Taken literally, this would lie below whatever folder the program was started in, so the
        // claim is expected to treat it as if it were unset.
        QTest::newRow("relative") << QByteArray("run/user/1000");
    }
    void withoutAUsableRuntimeVariable()
    {
        QFETCH(QByteArray, value);
        const QString uid = QString::number(::geteuid());
        const QString login = "/run/user/" + uid;
        struct stat info {};
        // Works out the expected place from this machine: for user 1000 it is
        // /run/user/1000/pinlets if /run/user/1000 is a real folder of that user, otherwise
        // /tmp/pinlets-1000. lstat keeps a link from counting as a folder.
        const bool loginIsOwn = ::lstat(QFile::encodeName(login).constData(), &info) == 0 && S_ISDIR(info.st_mode)
                                && info.st_uid == ::geteuid();
        const QString expected = loginIsOwn ? login + "/pinlets" : "/tmp/pinlets-" + uid;
        ScopedVariable variable("XDG_RUNTIME_DIR", value);
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        {
            // The block ends the lock before its file is removed below.
            InstanceLock lock;
            QCOMPARE(lock.claim(), InstanceLock::Claim::Taken);
            QCOMPARE(lock.channelPath(), expected + '/' + QString::fromLatin1(workingFolderKey()) + ".socket");
        }
        // The folder is the program's own and may be in use by others; only this test's lock goes.
        QVERIFY(QFile::remove(expected + '/' + QString::fromLatin1(workingFolderKey()) + ".lock"));
    }

    void twoTemporaryFoldersMeetAtOneChannel()
    {
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        QTemporaryDir one, two;
        // Sets TMPDIR for the length of one claim only, as if each copy had been started with a
        // temporary folder of its own.
        auto claimWith = [](const QTemporaryDir &temporary, InstanceLock &lock) {
            ScopedVariable variable("TMPDIR", QFile::encodeName(temporary.path()));
            return lock.claim();
        };
        InstanceLock first, second;
        QCOMPARE(claimWith(one, first), InstanceLock::Claim::Taken);
        QCOMPARE(claimWith(two, second), InstanceLock::Claim::HeldByOther);
        QCOMPARE(second.channelPath(), first.channelPath());
        QCOMPARE(first.channelPath(), socketPathIn(m_runtime.path()));

        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        {
            // Listening happens under one TMPDIR and asking under the other, so a channel whose
            // place depended on that variable would not be found.
            ScopedVariable variable("TMPDIR", QFile::encodeName(one.path()));
            QVERIFY(channel.listen(first.channelPath()));
        }
        ScopedVariable variable("TMPDIR", QFile::encodeName(two.path()));
        QCOMPARE(InstanceChannel::askToShow(second.channelPath(), 2000), InstanceChannel::HandOver::HandedOver);
        // wait() turns the event loop and counts only signals sent after it began. The request
        // must therefore still be pending when askToShow() returns.
        QVERIFY(shown.wait(2000));
    }

    void laterStartAsksTheRunningCopyToShow()
    {
        OddlyNamedFolder folder;
        QVERIFY(folder.entered());
        InstanceLock running;
        QCOMPARE(running.claim(), InstanceLock::Claim::Taken);
        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        QVERIFY(channel.listen(running.channelPath()));
        // Looks at the socket by the path worked out in the test, which also shows that the
        // channel listens where the lock said it would.
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(socketPathIn(m_runtime.path())).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        // The mask 077 picks out the rights of group and others, none of which may be set.
        QCOMPARE(info.st_mode & 077, mode_t(0));

        InstanceLock later;
        // Goes through what a second start does: it is refused the folder, but the refused lock
        // supplies the path for asking.
        QCOMPARE(later.claim(), InstanceLock::Claim::HeldByOther);
        QCOMPARE(InstanceChannel::askToShow(later.channelPath(), 2000), InstanceChannel::HandOver::HandedOver);
        QVERIFY(shown.wait(2000));
        QCOMPARE(shown.count(), 1);
    }

    // A request that reaches the running copy in pieces is heard once it is whole.
    void requestInPiecesIsHeard()
    {
        const QString path = uniqueSocketPath();
        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        QVERIFY(channel.listen(path));
        QLocalSocket later;
        later.connectToServer(path);
        QVERIFY(later.waitForConnected(2000));
        // Uses a bare socket because the request has to be split: "sh" now and "ow\n" later make
        // up the line "show\n".
        later.write("sh");
        QVERIFY(later.waitForBytesWritten(2000));
        // Half a line has been answered by now, and it asked for nothing.
        QCoreApplication::processEvents();
        QCOMPARE(shown.count(), 0);
        later.write("ow\n");
        QVERIFY(later.waitForBytesWritten(2000));
        QVERIFY(shown.wait(2000));
        QCOMPARE(shown.count(), 1);
    }

    // The socket is the only thing the channel leaves beside it, and it goes with the channel.
    void socketGoesWithTheChannel()
    {
        const QString path = uniqueSocketPath();
        const QDir folder = QFileInfo(path).dir();
        // The folder is shared with the other tests and may already hold entries, so the listing
        // is compared with this one instead of with an empty list.
        const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        {
            InstanceChannel channel;
            QVERIFY(channel.listen(path));
            // The new name is added at the end, while entryList() sorts by name. The two agree
            // because "test-" sorts after entries such as "pinlets"; another naming scheme could
            // upset this.
            QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList(before) << QFileInfo(path).fileName());
        }
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
        QCOMPARE(InstanceChannel::askToShow(path, 300), InstanceChannel::HandOver::NoAnswer);
    }

    void strayConnectionShowsNothing_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("another word") << QByteArray("quit\n");
        // The connection closes before the rest of the word is sent, so the request never becomes
        // whole.
        QTest::newRow("half a request") << QByteArray("sh");
    }
    void strayConnectionShowsNothing()
    {
        QFETCH(QByteArray, sent);
        const QString path = uniqueSocketPath();
        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        QVERIFY(channel.listen(path));
        QLocalSocket stray;
        stray.connectToServer(path);
        QVERIFY(stray.waitForConnected(2000));
        stray.write(sent);
        // With nothing to write the wait returns false, which is no failure in the row that sends
        // nothing.
        QVERIFY(stray.waitForBytesWritten(2000) || sent.isEmpty());
        stray.disconnectFromServer();
        // A real request after the stray one is still heard, so the stray one was handled.
        QCOMPARE(InstanceChannel::askToShow(path, 2000), InstanceChannel::HandOver::HandedOver);
        QVERIFY(shown.wait(2000));
        // A count of one belongs to the real request, so the stray connection added none.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 500);
    }

    void socketLeftByADeadCopyIsReplaced()
    {
        const QString path = uniqueSocketPath();
        QVERIFY(leaveDeadSocket(path));
        // Shows first that the socket really is dead; a file that is merely present must not pass
        // for a running copy.
        QCOMPARE(InstanceChannel::askToShow(path, 300), InstanceChannel::HandOver::NoAnswer);
        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        // bind() fails on a path that already exists, so listening can succeed only if the old
        // socket is cleared away first.
        QVERIFY(channel.listen(path));
        QCOMPARE(InstanceChannel::askToShow(path, 2000), InstanceChannel::HandOver::HandedOver);
        QVERIFY(shown.wait(2000));
    }

    void askingWhereNobodyListens_data()
    {
        QTest::addColumn<QString>("left"); // what is at the socket's path
        QTest::newRow("nothing") << "";
        QTest::newRow("a socket of a dead copy") << "socket";
        QTest::newRow("a regular file") << "file";
        QTest::newRow("no path at all") << "none";
    }
    void askingWhereNobodyListens()
    {
        QFETCH(QString, left);
        // A new path for each row, so nothing left by the row before can answer in its place.
        QString path = uniqueSocketPath();
        if (left == "socket")
            QVERIFY(leaveDeadSocket(path));
        else if (left == "file")
            putFile(path, "show\n");
        else if (left == "none")
            path.clear();
        // Four different obstacles, one answer: the caller need not tell a missing socket from a
        // dead one, a plain file or an empty path.
        QCOMPARE(InstanceChannel::askToShow(path, 300), InstanceChannel::HandOver::NoAnswer);
        if (left == "file")
            QCOMPARE(fileBytes(path), QByteArray("show\n"));
    }

    void socketPathTooLongIsRefusedInWords()
    {
        // About 150 bytes: 23 for the folder, 1 for the slash, 120 for the x's and 7 for the
        // ending. A socket address on Linux has room for 108, and cutting the path short would
        // listen under another name.
        const QString path = m_runtime.path() + '/' + QString(120, u'x') + ".socket";
        InstanceChannel channel;
        QVERIFY(!channel.listen(path));
        QCOMPARE(channel.errorString(), path + " is too long for a socket's path");
    }

    void anotherUsersConnectionIsClosedUnread()
    {
        const passwd *nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody)
            QSKIP("only root can connect as another user");
        // A place the user nobody may reach, which the program's own folders never are.
        QTemporaryDir reachable(QStringLiteral("/tmp/pinlets-tst-XXXXXX"));
        // 0711 lets other users pass through the folder to a name they know, without listing it.
        QCOMPARE(::chmod(QFile::encodeName(reachable.path()).constData(), 0711), 0);
        const QString path = reachable.path() + "/channel.socket";
        InstanceChannel channel;
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);
        QVERIFY(channel.listen(path));
        // Connecting needs write access to the socket. With that granted to everyone, file modes
        // no longer stop the other user, and only the channel itself can turn the connection away.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Each failing step has its own exit code, which the comparison in the parent then
            // shows. _exit() skips the destructors and exit handlers copied from the parent, which
            // could otherwise delete the parent's temporary folders.
            if (!becomeNobody(*nobody))
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                ::_exit(4);
            ::send(fd, "show\n", 5, MSG_NOSIGNAL);
            // Until the running copy has dealt with the connection, whichever way.
            char byte;
            // Ends when the channel closes the connection, so the child does not exit before it
            // has been dealt with.
            while (::read(fd, &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ChildGuard guard(child);
        // The channel lives in this process and needs the event loop to accept the child, hence
        // this wait and not a plain waitpid().
        const int status = waitForChild(child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // it reached the channel and was sent away
        // Read before this user's own request below, which is the one that may raise the count.
        QCOMPARE(shown.count(), 0);
        // The channel still serves its own user.
        QCOMPARE(InstanceChannel::askToShow(path, 2000), InstanceChannel::HandOver::HandedOver);
        QVERIFY(shown.wait(2000));
        QCOMPARE(shown.count(), 1);
    }

    void anotherUsersSocketIsToldNothing()
    {
        const passwd *nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody)
            QSKIP("only root can listen as another user");
        QTemporaryDir reachable(QStringLiteral("/tmp/pinlets-tst-XXXXXX"));
        QCOMPARE(::chmod(QFile::encodeName(reachable.path()).constData(), 0711), 0);
        const QByteArray theirs = QFile::encodeName(reachable.path()) + "/theirs";
        // Made by root and then given away, so that nobody can create a socket in it; root can
        // still reach it from outside.
        QCOMPARE(::mkdir(theirs.constData(), 0700), 0);
        QCOMPARE(::chown(theirs.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        const QByteArray path = theirs + "/channel.socket";

        // The child reports through this pipe once it is listening. Asking any earlier could find
        // no socket and give NoAnswer instead.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            if (!becomeNobody(*nobody))
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
                ::_exit(4);
            [[maybe_unused]] const ssize_t written = ::write(ready[1], "R", 1);
            // Waits for the later start to connect. If it never does, waitForChild() gives up
            // after ten seconds and the guard ends the child.
            const int connection = ::accept(fd, nullptr, nullptr);
            if (connection < 0)
                ::_exit(5);
            // Counts what the later start tells it, until the start hangs up.
            ssize_t heard = 0;
            char byte;
            while (::read(connection, &byte, 1) > 0)
                ++heard;
            ::_exit(heard == 0 ? 0 : 1);
        }
        ChildGuard guard(child);
        ::close(ready[1]);
        char answer = 0;
        // Returns 0 when the child left before it was listening, because its end of the pipe
        // closes with it.
        const ssize_t got = ::read(ready[0], &answer, 1);
        ::close(ready[0]);
        QCOMPARE(got, ssize_t(1));

        // The answer differs from NoAnswer: somebody does listen, but the socket belongs to
        // another user.
        QCOMPARE(InstanceChannel::askToShow(QFile::decodeName(path), 2000),
                 InstanceChannel::HandOver::OtherUsersSocket);
        const int status = waitForChild(child);
        QVERIFY(WIFEXITED(status));
        // The exit code is 0 only if a connection came and closed without a single byte; one byte
        // makes it 1.
        QCOMPARE(WEXITSTATUS(status), 0); // it was connected to and heard nothing
    }

private:
    QString uniqueSocketPath() const
    {
        // Shared by all tests and rows of the process, so no path is used twice and a socket left
        // by one test cannot disturb another.
        static int counter = 0;
        return QStringLiteral("%1/test-%2.socket").arg(m_runtime.path()).arg(++counter);
    }

    // Each test process has a runtime folder of its own, short enough for socket paths.
    QTemporaryDir m_runtime{QStringLiteral("/tmp/pinlets-tst-XXXXXX")};
};

// The channel tests need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"

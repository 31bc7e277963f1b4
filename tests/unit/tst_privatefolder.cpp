/*
 * Checks how the program opens folders of its own on POSIX systems and how it finds the one for
 * its state. The tests build an arrangement with plain system calls beneath a temporary folder,
 * open it through PrivateFolder or OwnState, and then look at the validity, the problem text and
 * what is left on disk. Paths stay native bytes for the system calls and are decoded where a
 * QString is compared. The environment and the working directory belong to the whole process, so a
 * test that changes one has to put it back.
 */
#include "io/textfile.h"
#include "platform/posix/ownstate.h"
#include "platform/posix/privatefolder.h"
#include "tests/support/scopedvariable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permission bits with setuid, setgid and sticky, without the file type: 040700 gives 0700. lstat
// looks at a link itself, not at its target. A path that cannot be looked at gives 0.
mode_t modeOf(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Needs lstat, as stat would follow the link and report the type of its target.
bool isLink(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

class TestPrivateFolder final : public QObject
{
    Q_OBJECT

private slots:
    // What stands at the folder's place, or above it, and whether the program may use it.
    void openChecksTheFolder_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<bool>("usable");
        // Only the end of the message is compared, since it follows the random path of the
        // temporary folder.
        QTest::addColumn<QString>("problemEnd");

        QTest::newRow("missing, with missing parents") << "missing" << true << "";
        // Usable, but not left so: the test expects mode 0700 after the open.
        QTest::newRow("the user's own, open to others") << "own 0755" << true << "";
        QTest::newRow("the user's own, private") << "own 0700" << true << "";
        QTest::newRow("a link to a folder of the user") << "link" << false << "/state/pinlets is a symbolic link";
        QTest::newRow("a regular file") << "file" << false << "/state/pinlets is not a folder";
        // Whoever may write to the parent can rename the folder away and put another in its place,
        // whatever the folder's own mode is.
        QTest::newRow("in a folder anyone may write to") << "parent 0777" << false
                                                         << "/state can be changed by other users";
        // With the sticky bit other users cannot rename or delete an entry they do not own, so the
        // same write permission is accepted here.
        QTest::newRow("in a shared folder with the sticky bit") << "parent 1777" << true << "";
    }

    // The "missing" row and both "parent" rows leave the pinlets folder itself unmade, so open()
    // has to create it or refuse; the others put something in its place first.
    void openChecksTheFolder()
    {
        QFETCH(QString, arrangement);
        QFETCH(bool, usable);
        QFETCH(QString, problemEnd);

        QTemporaryDir root;
        const QByteArray base = QFile::encodeName(root.path());
        const QByteArray state = base + "/state";
        const QByteArray folder = state + "/pinlets";
        if (arrangement != "missing")
            QCOMPARE(::mkdir(state.constData(), 0700), 0);
        if (arrangement == "own 0755" || arrangement == "own 0700") {
            QCOMPARE(::mkdir(folder.constData(), 0700), 0);
            // chmod sets the exact mode, while the mode given to mkdir is cut by the umask.
            QCOMPARE(::chmod(folder.constData(), arrangement == "own 0755" ? 0755 : 0700), 0);
        } else if (arrangement == "link") {
            QCOMPARE(::mkdir((base + "/elsewhere").constData(), 0700), 0);
            QCOMPARE(::symlink((base + "/elsewhere").constData(), folder.constData()), 0);
        } else if (arrangement == "file") {
            QFile file(QFile::decodeName(folder));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (arrangement == "parent 0777") {
            QCOMPARE(::chmod(state.constData(), 0777), 0);
        } else if (arrangement == "parent 1777") {
            QCOMPARE(::chmod(state.constData(), 01777), 0);
        }

        const PrivateFolder opened = PrivateFolder::open(folder);
        QCOMPARE(opened.isValid(), usable);
        // The path is kept for a refused folder too.
        QCOMPARE(opened.nativePath(), folder);
        if (usable) {
            QVERIFY(opened.problem().isEmpty());
            // For the row "own 0755" this shows that open() took the others' permissions away; for
            // "missing" the parent it made is checked as well.
            QCOMPARE(modeOf(folder), mode_t(0700));
            if (arrangement == "missing")
                QCOMPARE(modeOf(state), mode_t(0700));
        } else {
            QVERIFY2(opened.problem().endsWith(problemEnd), qPrintable(opened.problem()));
            // A refused folder has no open descriptor, so nothing can be read or written through
            // it.
            QVERIFY(opened.descriptor() < 0);
        }
        // Whatever was refused stays as it was.
        if (arrangement == "link")
            QVERIFY(isLink(folder));
    }

    void anotherUsersFolderIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        // getpwnam returns storage that a later call may overwrite; it is used here before another
        // call.
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("there is no user nobody");
        QTemporaryDir root;
        const QByteArray folder = QFile::encodeName(root.path()) + "/pinlets";
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        // The mode is still 0700, which leaves the owner as the one difference from a usable
        // folder.
        QCOMPARE(::chown(folder.constData(), nobody->pw_uid, nobody->pw_gid), 0);

        const PrivateFolder opened = PrivateFolder::open(folder);
        QVERIFY(!opened.isValid());
        QCOMPARE(opened.problem(), QFile::decodeName(folder) + " belongs to another user");
    }

    void childrenAreCheckedToo_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("usable");

        QTest::newRow("a plain name") << QByteArray("records") << true;
        // A child is one name directly inside the folder. ".." would lead out of it, "." back to
        // it, and "a/b" through a second level.
        QTest::newRow("the parent") << QByteArray("..") << false;
        QTest::newRow("the folder itself") << QByteArray(".") << false;
        QTest::newRow("a path") << QByteArray("a/b") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void childrenAreCheckedToo()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, usable);
        QTemporaryDir root;
        const PrivateFolder folder = PrivateFolder::open(QFile::encodeName(root.path()) + "/pinlets");
        QVERIFY(folder.isValid());

        const PrivateFolder child = folder.child(name);
        QCOMPARE(child.isValid(), usable);
        if (usable) {
            QCOMPARE(child.nativePath(), QFile::encodeName(root.path()) + "/pinlets/" + name);
            // child() has made the folder on disk, and names() lists it without "." and "..".
            QCOMPARE(folder.names(), QList<QByteArray>{name});
        }
    }

    void aLinkInPlaceOfAChildIsNotFollowed()
    {
        QTemporaryDir root;
        const QByteArray base = QFile::encodeName(root.path());
        const PrivateFolder folder = PrivateFolder::open(base + "/pinlets");
        // Mode 0755 tells whether the link was followed: opening the target as a private folder
        // would have set it to 0700, which the last check would see.
        QCOMPARE(::mkdir((base + "/target").constData(), 0755), 0);
        QCOMPARE(::symlink((base + "/target").constData(), (base + "/pinlets/records").constData()), 0);

        const PrivateFolder child = folder.child("records");
        QVERIFY(!child.isValid());
        QCOMPARE(child.problem(), QFile::decodeName(base) + "/pinlets/records is a symbolic link");
        QCOMPARE(modeOf(base + "/target"), mode_t(0755));
    }

    // child() creates and tightens a folder, existingChild() does neither: a missing one stays
    // missing, and 0755 stays 0755. It still refuses a folder that its group may write to.
    void anExistingFolderIsOnlyLookedInto()
    {
        QTemporaryDir root;
        const QByteArray base = QFile::encodeName(root.path());
        const PrivateFolder folder = PrivateFolder::open(base + "/pinlets");
        QVERIFY(!folder.existingChild("missing").isValid());
        QVERIFY(!QFile::exists(root.path() + "/pinlets/missing"));

        QCOMPARE(::mkdir((base + "/pinlets/open").constData(), 0755), 0);
        const PrivateFolder open = folder.existingChild("open");
        QVERIFY(open.isValid());
        QCOMPARE(modeOf(base + "/pinlets/open"), mode_t(0755));
        // The folder object opened before this chmod is used again below; its descriptor stays
        // valid whatever mode the folder gets later.
        QCOMPARE(::chmod((base + "/pinlets/open").constData(), 0775), 0);
        QCOMPARE(folder.existingChild("open").problem(), QFile::decodeName(base) + "/pinlets/open can be changed by other users");

        // Emptied, it goes; with a file in it, it stays.
        QVERIFY(TextFile::writeAtomicallyAt(open.descriptor(), "kept", "text"));
        // The file has to go first: the removal fails while "kept" is there and succeeds once it
        // is gone.
        QVERIFY(!folder.removeEmptyChild(open));
        QVERIFY(TextFile::removeAt(open.descriptor(), "kept"));
        QVERIFY(folder.removeEmptyChild(open));
        QVERIFY(!QFile::exists(root.path() + "/pinlets/open"));
    }

    // A file in a folder of the program's own is used only when it is the user's.
    void filesOfAnotherUserAreNotTaken()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("there is no user nobody");
        QTemporaryDir root;
        const PrivateFolder folder = PrivateFolder::open(QFile::encodeName(root.path()) + "/pinlets");
        QVERIFY(TextFile::writeAtomicallyAt(folder.descriptor(), "mine", "mine"));
        QVERIFY(TextFile::writeAtomicallyAt(folder.descriptor(), "theirs", "theirs"));
        // Both files are written by the same user, and this hands one of them over, so the owner
        // is all that tells them apart.
        QCOMPARE(::fchownat(folder.descriptor(), "theirs", nobody->pw_uid, nobody->pw_gid, 0), 0);

        QVERIFY(folder.holdsOwnFile("mine"));
        QVERIFY(!folder.holdsOwnFile("theirs"));
        QCOMPARE(TextFile::readFileAt(folder.descriptor(), "mine").bytes, QByteArray("mine"));
        // Root may read any file, so Unreadable here comes from the check of the owner and not
        // from the file's permissions.
        QCOMPARE(TextFile::readFileAt(folder.descriptor(), "theirs").status, TextFile::ReadStatus::Unreadable);
    }

    // Where the state of a run lives, by the environment it is given.
    void stateFolderFollowsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected");

        // The paths "/S" and "/H" are put beneath the temporary folder by the test, and the
        // expected path is compared beneath it too.
        QTest::newRow("XDG_STATE_HOME") << QByteArray("/S") << QByteArray("/H") << "/S/pinlets";
        QTest::newRow("HOME alone") << QByteArray() << QByteArray("/H") << "/H/.local/state/pinlets";
        // A relative value counts as not set, so the path falls back to HOME.
        QTest::newRow("a relative XDG_STATE_HOME") << QByteArray("state") << QByteArray("/H")
                                                   << "/H/.local/state/pinlets";
        QTest::newRow("neither") << QByteArray() << QByteArray() << "";
    }

    void stateFolderFollowsTheEnvironment()
    {
        QFETCH(QByteArray, stateHome);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QByteArray base = QFile::encodeName(root.path());
        // Empty and relative values pass unchanged, so those rows still test what they say; "/S"
        // becomes the temporary folder's path followed by "/S".
        auto under = [&base](const QByteArray &value) { return value.isEmpty() || !value.startsWith('/') ? value : base + value; };
        // Both objects need names: a temporary would be destroyed before stateFolder() reads the
        // environment.
        const ScopedVariable state("XDG_STATE_HOME", stateHome.isEmpty() ? QByteArray() : under(stateHome));
        const ScopedVariable user("HOME", home.isEmpty() ? QByteArray() : under(home));

        const PrivateFolder folder = OwnState::stateFolder();
        if (expected.isEmpty()) {
            QVERIFY(!folder.isValid());
            QCOMPARE(folder.problem(), QString("neither XDG_STATE_HOME nor HOME is set"));
            return;
        }
        // Nothing exists beneath the temporary folder yet, so a valid result means that the
        // missing levels were made.
        QVERIFY2(folder.isValid(), qPrintable(folder.problem()));
        QCOMPARE(folder.path(), root.path() + expected);
    }

    void machineNameIsTheMachineId()
    {
        QFile id(QStringLiteral("/etc/machine-id"));
        if (!id.open(QIODevice::ReadOnly) || id.readLine().trimmed().isEmpty())
            QSKIP("this machine has no machine id");
        // The check above has already read the first line; without going back, the comparison
        // would read what follows it.
        id.seek(0);
        QCOMPARE(OwnState::machineName(), id.readLine().trimmed());
    }

    void theNotesFolderIsNamedByWhatItIs()
    {
        QTemporaryDir root;
        const QByteArray base = QFile::encodeName(root.path());
        QCOMPARE(::mkdir((base + "/notes").constData(), 0700), 0);
        // The folder is entered through a link with another name, so an identity taken from the
        // path would differ from the expected one.
        QCOMPARE(::symlink((base + "/notes").constData(), (base + "/other name").constData()), 0);
        struct stat info {};
        QCOMPARE(::stat((base + "/notes").constData(), &info), 0);
        // The key is the device number, a dash and the inode number: device 2049 and inode 131
        // give "2049-131".
        const QByteArray expected = QByteArray::number(quint64(info.st_dev)) + '-' + QByteArray::number(quint64(info.st_ino));

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root.path() + "/other name"));
        const OwnState::FolderIdentity identity = OwnState::workingFolder();
        // Goes back before the checks, because a failed check returns at once and would leave the
        // process in a folder about to be deleted.
        QDir::setCurrent(previous);
        QVERIFY(identity.known);
        QCOMPARE(identity.key(), expected);
    }
};

QTEST_APPLESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"

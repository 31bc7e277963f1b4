// The command line as the program reads it, and the notes folder it chooses: the table of
// arguments and what each asks for, the per-user data folder under XDG_DATA_HOME (and the
// program's refusal when there is none), and the folder made (owner only) and entered before
// the program does anything else.
#include "control/commandline.h"
#include "control/notesfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// Checks command-line parsing and the choice, creation and entry of the notes folder, mostly by
// calling the code directly. The refusal without a home folder is checked on the built program
// itself, found through the PINLETS environment variable, since its exit code and output show only
// from outside. Environment and working folder belong to the whole process, so two guard objects
// restore them when a test ends, including when a failed check returns early. The metatype
// declarations let the two enums travel through the columns of the test tables.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(CommandLine::Folder)

namespace {

// Puts an environment variable back as the test found it.
class KeptVariable final
{
public:
    // Reads the variable at construction, so the guard must exist before the test changes that
    // variable.
    explicit KeptVariable(const char *name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {
    }
    ~KeptVariable()
    {
        // qgetenv gives an empty array for both an unset and an empty variable; without the flag,
        // an unset HOME would come back as an empty one.
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_value;
};

// A fresh temporary folder as the working folder, the previous one back afterwards.
class TemporaryWorkingFolder final
{
public:
    TemporaryWorkingFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    // The destructor body runs before the members are destroyed, so the process has left the
    // folder by the time QTemporaryDir removes it.
    ~TemporaryWorkingFolder() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// On Unix Qt reports the owner's rights and the current user's rights as separate flags, so a
// folder of mode 0700 owned by the user running the test reads back with both sets. The
// comparisons are exact: one group or other flag fails them.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

} // namespace

class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    // The folder columns count only in rows that expect Run; in the help, version and refusal rows
    // they are filler that parse() does not compare.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<CommandLine::Folder>("folder");
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("firstLine");

        using A = CommandLine::Action;
        using F = CommandLine::Folder;
        const QString usage = "Usage: pinlets [options]";
        QTest::newRow("no option: the working folder") << QStringList{} << A::Run << F::Working << "" << "";
        QTest::newRow("-f names the folder") << QStringList{"-f", "notes"} << A::Run << F::Named << "notes" << "";
        QTest::newRow("--folder names the folder") << QStringList{"--folder", "/srv/notes"} << A::Run << F::Named << "/srv/notes" << "";
        QTest::newRow("--folder=") << QStringList{"--folder=my notes"} << A::Run << F::Named << "my notes" << "";
        QTest::newRow("--user-folder") << QStringList{"--user-folder"} << A::Run << F::User << "" << "";
        QTest::newRow("a session manager's restart") << QStringList{"--user-folder", "-session", "10ab_1"} << A::Run << F::User << "" << "";
        QTest::newRow("a session manager's restart in a named folder") << QStringList{"-f", "/srv/my notes", "-session", "10ab"} << A::Run << F::Named << "/srv/my notes" << "";
        // No application object has taken Qt's options out of the list, so the parser has to
        // accept them itself, with their values: "xcb" and "Fusion" must not be refused as stray
        // arguments.
        QTest::newRow("Qt's -platform and -style") << QStringList{"-platform", "xcb", "-style", "Fusion", "-reverse"} << A::Run << F::Working << "" << "";
        QTest::newRow("--help") << QStringList{"--help"} << A::PrintHelp << F::Working << "" << usage;
        QTest::newRow("-h") << QStringList{"-h"} << A::PrintHelp << F::Working << "" << usage;
        QTest::newRow("--help after a folder") << QStringList{"-f", "x", "--help"} << A::PrintHelp << F::Working << "" << usage;
        QTest::newRow("--version") << QStringList{"--version"} << A::PrintVersion << F::Working << "" << "Pinlets 2.0";
        QTest::newRow("-v") << QStringList{"-v"} << A::PrintVersion << F::Working << "" << "Pinlets 2.0";
        QTest::newRow("an unknown option") << QStringList{"--colour=red"} << A::Refuse << F::Working << "" << "pinlets: Unknown option 'colour'.";
        QTest::newRow("a stray argument") << QStringList{"Note1.TXT"} << A::Refuse << F::Working << "" << "pinlets: Unexpected argument 'Note1.TXT'.";
        QTest::newRow("-f without a folder") << QStringList{"-f"} << A::Refuse << F::Working << "" << "pinlets: Missing value after '-f'.";
        // An empty value is not a missing one: "-f" at the end of the line and "--folder=" get
        // different messages.
        QTest::newRow("an empty folder name") << QStringList{"--folder="} << A::Refuse << F::Working << "" << "pinlets: --folder needs the name of a folder.";
        QTest::newRow("two kinds of folder") << QStringList{"--user-folder", "-f", "x"} << A::Refuse << F::Working << "" << "pinlets: --folder and --user-folder name two notes folders; give one.";
        // The short and long spellings count as one option, so one of each is already a repeat.
        QTest::newRow("two folders") << QStringList{"-f", "x", "--folder", "y"} << A::Refuse << F::Working << "" << "pinlets: --folder is given more than once; give one notes folder.";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(CommandLine::Folder, folder);
        QFETCH(QString, folderName);
        QFETCH(QString, firstLine);

        // The first entry stands for the program's own path, as in a real argument list, so the
        // row "-f notes" is parsed as three entries.
        const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/pinlets"} + arguments);
        QCOMPARE(line.action, action);
        if (action == CommandLine::Action::Run) {
            QCOMPARE(line.folder, folder);
            QCOMPARE(line.folderName, folderName);
            QVERIFY(line.text.isEmpty());
        } else {
            QCOMPARE(line.text.section('\n', 0, 0), firstLine);
            QVERIFY(line.text.endsWith('\n'));
        }
        // A refusal shows the whole usage below the mistake.
        if (action == CommandLine::Action::Refuse) {
            // The leading newline makes the usage start on a line of its own below the mistake; a
            // text that opened with the usage would not match.
            QVERIFY(line.text.contains("\nUsage: pinlets [options]\n"));
            QVERIFY(line.text.contains("--user-folder"));
        }
    }

    void helpNamesEveryOption()
    {
        const QString text = CommandLine::parse({"pinlets", "--help"}).text;
        for (const char *option : {"-f, --folder <folder>", "--user-folder", "-h, --help", "-v, --version", "~/.local/share/pinlets"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
        // Qt's own options are accepted, not offered.
        QVERIFY(!text.contains("-platform"));
        // Qt's command line parser writes this placeholder for the program's name when there is no
        // application object, which is the case in this test.
        QVERIFY(!text.contains("<executable_name>"));
    }

    // "<unset>" leaves a variable out of the environment; "<none>" is no folder at all.
    void userFolder_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QString>("folder");
        const QByteArray ann = "/home/ann";
        QTest::newRow("unset") << ann << QByteArray("<unset>") << "/home/ann/.local/share/pinlets";
        QTest::newRow("empty") << ann << QByteArray("") << "/home/ann/.local/share/pinlets";
        QTest::newRow("relative: ignored") << ann << QByteArray("data") << "/home/ann/.local/share/pinlets";
        QTest::newRow("absolute") << ann << QByteArray("/var/lib/ann") << "/var/lib/ann/pinlets";
        QTest::newRow("absolute, trailing slash") << ann << QByteArray("/data/ann/") << "/data/ann/pinlets";
        QTest::newRow("no HOME, absolute") << QByteArray("<unset>") << QByteArray("/var/lib/ann") << "/var/lib/ann/pinlets";
        QTest::newRow("no HOME, unset") << QByteArray("<unset>") << QByteArray("<unset>") << "<none>";
        QTest::newRow("no HOME, relative") << QByteArray("<unset>") << QByteArray("data") << "<none>";
        QTest::newRow("empty HOME, empty") << QByteArray("") << QByteArray("") << "<none>";
    }
    void userFolder()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, folder);
        KeptVariable keptHome("HOME");
        KeptVariable keptData("XDG_DATA_HOME");
        for (const auto &[name, value] : {std::pair{"HOME", home}, std::pair{"XDG_DATA_HOME", dataHome}}) {
            // A marker is needed because qputenv with an empty value leaves the variable set but
            // empty, which is a case of its own in the table.
            if (value == "<unset>")
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        QCOMPARE(NotesFolder::userFolder().value_or("<none>"), folder);
    }

    // With no data folder to find, the program says so and ends before it makes or touches
    // anything: not even the root folder's .local, which Qt's home path would fall back to.
    void userFolderWithoutHomeIsRefused_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("HOME unset") << QStringList{"LANG=C.UTF-8"};
        QTest::newRow("HOME empty, XDG_DATA_HOME relative") << QStringList{"LANG=C.UTF-8", "HOME=", "XDG_DATA_HOME=data"};
    }
    void userFolderWithoutHomeIsRefused()
    {
        QFETCH(QStringList, environment);
        const QString program = qEnvironmentVariable("PINLETS");
        QVERIFY2(QFileInfo(program).isExecutable(), "PINLETS names no built program");
        // These folders may already exist on the machine, so the test compares the lists before
        // and after instead of expecting none.
        const QStringList rootFolders{"/.local", "/.local/share", "/.local/share/pinlets"};
        QStringList before;
        for (const QString &folder : rootFolders) {
            if (QFileInfo::exists(folder))
                before << folder;
        }
        // The program inherits this empty working folder, so anything it made by a relative path,
        // such as "data/pinlets" from XDG_DATA_HOME=data, would show in the listing below.
        TemporaryWorkingFolder top;
        QProcess run;
        // This replaces the inherited environment instead of adding to it, so in the first row
        // HOME and XDG_DATA_HOME are truly absent.
        run.setEnvironment(environment);
        run.start(program, {"--user-folder"});
        QVERIFY(run.waitForFinished(10000));
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 2);
        QCOMPARE(run.readAllStandardError(),
                 QByteArray("pinlets: cannot find your data folder: neither XDG_DATA_HOME nor HOME is set\n"));
        QCOMPARE(run.readAllStandardOutput(), QByteArray());
        // Hidden entries are included because a stray ".local" would otherwise go unnoticed.
        QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QStringList after;
        for (const QString &folder : rootFolders) {
            if (QFileInfo::exists(folder))
                after << folder;
        }
        QCOMPARE(after, before);
    }

    void enterMakesTheMissingFoldersOwnerOnly()
    {
        TemporaryWorkingFolder top;
        QVERIFY(QDir().mkdir("kept"));
        // The extra rights for others make this folder's mode differ from ownerOnly under any
        // umask, so the later check can tell if enter() changed a folder that was already there.
        QVERIFY(QFile::setPermissions("kept", QFile::permissions("kept") | QFile::ReadOther | QFile::ExeOther));
        const QFile::Permissions keptBefore = QFile::permissions("kept");

        // enter() returns an empty string on success and the message otherwise. Here "kept" exists
        // and the two levels below it have to be made.
        const QString refused = NotesFolder::enter("kept/share/pinlets");
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QCOMPARE(QDir::currentPath(), top.path() + "/kept/share/pinlets");
        // Absolute paths from here on: the working folder is now the innermost one, where
        // "kept/share" would no longer resolve.
        QCOMPARE(QFile::permissions(top.path() + "/kept/share/pinlets"), ownerOnly);
        QCOMPARE(QFile::permissions(top.path() + "/kept/share"), ownerOnly);
        QCOMPARE(QFile::permissions(top.path() + "/kept"), keptBefore);

        // Entering it again changes nothing.
        QCOMPARE(NotesFolder::enter(top.path() + "/kept/share/pinlets"), QString());
        QCOMPARE(QDir::currentPath(), top.path() + "/kept/share/pinlets");
    }

    void enterRefusesAFileInTheWay_data()
    {
        QTest::addColumn<QString>("folder");
        // The path that blocks the way, which the message must name: for "notes/inner" it is the
        // parent "notes", not the folder asked for.
        QTest::addColumn<QString>("named");
        QTest::newRow("the folder is a file") << "notes" << "notes";
        QTest::newRow("a parent is a file") << "notes/inner" << "notes";
    }
    void enterRefusesAFileInTheWay()
    {
        QFETCH(QString, folder);
        QFETCH(QString, named);
        TemporaryWorkingFolder top;
        QFile file("notes");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // Passing all three strings in one arg() call fills the places in a single pass, so a
        // percent sign in the temporary path could not be taken for a place. %1 is used twice, for
        // both paths.
        QCOMPARE(NotesFolder::enter(folder), QString("cannot create the notes folder %1/%2: %1/%3 is not a folder").arg(top.path(), folder, named));
        // A refusal must leave the working folder alone; the relative "notes" in the next check
        // relies on that too.
        QCOMPARE(QDir::currentPath(), top.path());
        QVERIFY(QFileInfo("notes").isFile());
    }
};

// No application object is created, so parse(), userFolder() and enter() are exercised without
// one.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

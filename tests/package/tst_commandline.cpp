// The command line as the program reads it, and the notes folder it chooses: the table of
// arguments and what each asks for, the per-user data folder under XDG_DATA_HOME, and the
// folder made (owner only) and entered before the program does anything else.
#include "control/commandline.h"
#include "control/notesfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(CommandLine::Folder)

namespace {

// Puts an environment variable back as the test found it.
class KeptVariable final
{
public:
    explicit KeptVariable(const char *name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {
    }
    ~KeptVariable()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_value;
};

// A fresh temporary folder as the working folder, the previous one back afterwards.
class TemporaryWorkingFolder final
{
public:
    TemporaryWorkingFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~TemporaryWorkingFolder() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

} // namespace

class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("Qt's -platform and -style") << QStringList{"-platform", "xcb", "-style", "Fusion", "-reverse"} << A::Run << F::Working << "" << "";
        QTest::newRow("--help") << QStringList{"--help"} << A::PrintHelp << F::Working << "" << usage;
        QTest::newRow("-h") << QStringList{"-h"} << A::PrintHelp << F::Working << "" << usage;
        QTest::newRow("--help after a folder") << QStringList{"-f", "x", "--help"} << A::PrintHelp << F::Working << "" << usage;
        QTest::newRow("--version") << QStringList{"--version"} << A::PrintVersion << F::Working << "" << "Pinlets 2.0";
        QTest::newRow("-v") << QStringList{"-v"} << A::PrintVersion << F::Working << "" << "Pinlets 2.0";
        QTest::newRow("an unknown option") << QStringList{"--colour=red"} << A::Refuse << F::Working << "" << "pinlets: Unknown option 'colour'.";
        QTest::newRow("a stray argument") << QStringList{"Note1.TXT"} << A::Refuse << F::Working << "" << "pinlets: Unexpected argument 'Note1.TXT'.";
        QTest::newRow("-f without a folder") << QStringList{"-f"} << A::Refuse << F::Working << "" << "pinlets: Missing value after '-f'.";
        QTest::newRow("an empty folder name") << QStringList{"--folder="} << A::Refuse << F::Working << "" << "pinlets: --folder needs the name of a folder.";
        QTest::newRow("two kinds of folder") << QStringList{"--user-folder", "-f", "x"} << A::Refuse << F::Working << "" << "pinlets: --folder and --user-folder name two notes folders; give one.";
        QTest::newRow("two folders") << QStringList{"-f", "x", "--folder", "y"} << A::Refuse << F::Working << "" << "pinlets: --folder is given more than once; give one notes folder.";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(CommandLine::Folder, folder);
        QFETCH(QString, folderName);
        QFETCH(QString, firstLine);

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
        QVERIFY(!text.contains("<executable_name>"));
    }

    void userFolder_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("folder");
        QTest::newRow("unset") << QByteArray() << false << "/home/ann/.local/share/pinlets";
        QTest::newRow("empty") << QByteArray("") << true << "/home/ann/.local/share/pinlets";
        QTest::newRow("relative: ignored") << QByteArray("data") << true << "/home/ann/.local/share/pinlets";
        QTest::newRow("absolute") << QByteArray("/var/lib/ann") << true << "/var/lib/ann/pinlets";
        QTest::newRow("absolute, trailing slash") << QByteArray("/data/ann/") << true << "/data/ann/pinlets";
    }
    void userFolder()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(bool, set);
        QFETCH(QString, folder);
        KeptVariable home("HOME");
        KeptVariable data("XDG_DATA_HOME");
        qputenv("HOME", "/home/ann");
        if (set)
            qputenv("XDG_DATA_HOME", dataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        QCOMPARE(NotesFolder::userFolder(), folder);
    }

    void enterMakesTheMissingFoldersOwnerOnly()
    {
        TemporaryWorkingFolder top;
        QVERIFY(QDir().mkdir("kept"));
        QVERIFY(QFile::setPermissions("kept", QFile::permissions("kept") | QFile::ReadOther | QFile::ExeOther));
        const QFile::Permissions keptBefore = QFile::permissions("kept");

        const QString refused = NotesFolder::enter("kept/share/pinlets");
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QCOMPARE(QDir::currentPath(), top.path() + "/kept/share/pinlets");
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

        QCOMPARE(NotesFolder::enter(folder), QString("cannot create the notes folder %1/%2: %1/%3 is not a folder").arg(top.path(), folder, named));
        QCOMPARE(QDir::currentPath(), top.path());
        QVERIFY(QFileInfo("notes").isFile());
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

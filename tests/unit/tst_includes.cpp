// The program's folders depend on each other one way. This reads the #include lines of the
// program's sources and names every one that reaches where its folder may not.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// One row of the layering table. Both lists hold plain path prefixes, not patterns: "io/" binds
// the whole folder, while "control/notessession." binds the header and the source alike.
struct Rule
{
    // Also the row name in layering_data() and the key by which layering() finds the rule again,
    // so no two rules may share a name.
    const char *name;
    // Files whose path starts with one of these are bound by the rule, unless it also starts
    // with one of the exempt ones; "" binds every file.
    QStringList bound;
    // An empty list exempts nothing, because startsWithAny() finds no match in it.
    QStringList exempt;
    // The include the rule forbids, delimiters and all; empty: any quoted include naming no
    // file of the tree from its root.
    const char *forbidden;
};

const std::vector<Rule> &rules()
{
    // Built once, on the first call, so the references and iterators that callers take from it
    // stay good for the whole run. The order of the rows matters too: brokenRules() reports names
    // in this order, and matcher_data() expects them so.
    static const std::vector<Rule> table{
        {"io and platform use only Qt and the system", {"io/", "platform/"}, {},
         "^\"(notes|colour|print|control|desktop)/"},
        {"io uses neither platform nor widgets", {"io/"}, {}, "^\"(platform|widgets)/"},
        {"notes uses neither control nor desktop", {"notes/"}, {}, "^\"(control|desktop)/"},
        {"widgets uses no platform and no feature folder", {"widgets/"}, {},
         "^\"(platform|notes|colour|print|control|desktop)/"},
        {"the notes session leaves the control window alone", {"control/notessession."}, {},
         "^\"control/mainwindow"},
        {"X11 headers only in platform/x11", {""}, {"platform/x11/"}, "^<(xcb|X11)/"},
        {"POSIX headers only in platform/posix and io", {""}, {"platform/posix/", "io/"},
         "^<(unistd\\.h|fcntl\\.h|signal\\.h|sys/[^>]+|dirent\\.h|pwd\\.h|poll\\.h)>$"},
        {"quoted includes name a file from the root", {""}, {}, ""},
    };
    return table;
}

// An empty prefix matches every path, which is how a rule binds the whole program; an empty list
// matches none.
bool startsWithAny(const QString &path, const QStringList &prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&path](const QString &prefix) { return path.startsWith(prefix); });
}

// What an include line names, delimiters and all ("<unistd.h>", "\"io/textfile.h\""); empty
// for any other line.
QString includedName(const QString &line)
{
    // The anchor lets only blanks stand before the #, so a commented-out include yields nothing.
    // The delimiters stay inside the captured group because the rules tell quoted from angled
    // includes by them.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"][^>\"]+[>\"])"));
    const QRegularExpressionMatch match = include.match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Decides for a single rule and a single include. What exists in the tree is asked through inTree,
// so that matcher() can answer from a fixed set and layering() from the disk.
bool breaks(const Rule &rule, const QString &file, const QString &included,
            const std::function<bool(const QString &)> &inTree)
{
    // Exemption wins over binding: platform/x11/x11properties.h is bound by "" in the X11 rule,
    // yet its "platform/x11/" prefix lets it include <xcb/xcb.h>.
    if (included.isEmpty() || !startsWithAny(file, rule.bound) || startsWithAny(file, rule.exempt))
        return false;
    // The rule without a pattern looks only at quoted names and cuts off the two quotes before
    // asking: "io/textfile.h" is 15 characters with them, and mid(1, 13) leaves the bare path.
    if (*rule.forbidden == '\0')
        return included.startsWith(u'"') && !inTree(included.mid(1, included.size() - 2));
    // The patterns begin with ^ and a delimiter, so they test the start of the name as written; a
    // folder name further along the path does not match.
    return QRegularExpression(QString::fromLatin1(rule.forbidden)).match(included).hasMatch();
}

QStringList brokenRules(const QString &file, const QString &line,
                        const std::function<bool(const QString &)> &inTree)
{
    // One include can break several rules, so the search goes on after the first hit.
    QStringList names;
    for (const Rule &rule : rules()) {
        if (breaks(rule, file, includedName(line), inTree))
            names << QString::fromLatin1(rule.name);
    }
    return names;
}

// SOURCE_DIR has to come from the build as a string literal, naming the root of the program's
// sources.
const QString sourceDir = QStringLiteral(SOURCE_DIR);

// Every header and source of the program, by its path from the root; not the tests or bench.
QStringList programSources()
{
    QStringList files{QStringLiteral("main.cpp")};
    // A new top-level folder has to be added here, or its files are read by no rule. A name that
    // does not exist gives no error, just no files.
    for (const char *folder : {"platform", "io", "widgets", "notes", "colour", "print", "control", "desktop"}) {
        QDirIterator it(sourceDir + u'/' + QLatin1String(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(sourceDir.size() + 1);
    }
    // The iterator promises no order; sorting keeps the failure message the same from one machine
    // to the next.
    files.sort();
    return files;
}

} // namespace

// Three tests that build on each other: the matching is tried on invented lines, the list of files
// is checked for known members, and only then are the rules applied to the real sources.
class TestIncludes final : public QObject
{
    Q_OBJECT

private slots:
    void matcher_data();
    void matcher();
    void readsTheProgram_data();
    void readsTheProgram();
    void layering_data();
    void layering();
};

void TestIncludes::matcher_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("broken");

    // The names are written out again instead of being taken from rules(), so renaming a rule
    // means changing it here as well.
    const QString ioPlatform = QStringLiteral("io and platform use only Qt and the system");
    const QString ioAlone = QStringLiteral("io uses neither platform nor widgets");
    const QString notes = QStringLiteral("notes uses neither control nor desktop");
    const QString widgets = QStringLiteral("widgets uses no platform and no feature folder");
    const QString session = QStringLiteral("the notes session leaves the control window alone");
    const QString x11 = QStringLiteral("X11 headers only in platform/x11");
    const QString posix = QStringLiteral("POSIX headers only in platform/posix and io");
    const QString root = QStringLiteral("quoted includes name a file from the root");

    QTest::newRow("notes using io") << "notes/notefile.cpp" << "#include \"io/textfile.h\"" << QStringList{};
    QTest::newRow("io using notes") << "io/textfile.cpp" << "#include \"notes/notefile.h\"" << QStringList{ioPlatform};
    QTest::newRow("platform subfolder using control")
        << "platform/posix/programend.cpp" << "#include \"control/session.h\"" << QStringList{ioPlatform};
    // Allowed because only the rule bound to "io/" forbids widgets; the one that platform shares
    // with io does not list it.
    QTest::newRow("platform using widgets")
        << "platform/platformservices.cpp" << "#include \"widgets/messagedialog.h\"" << QStringList{};
    QTest::newRow("io using widgets") << "io/linebreaks.cpp" << "#include \"widgets/twips.h\"" << QStringList{ioAlone};
    QTest::newRow("io using platform") << "io/textfile.h" << "#include \"platform/messages.h\"" << QStringList{ioAlone};
    QTest::newRow("notes using control")
        << "notes/notewindow.cpp" << "#include \"control/mainwindow.h\"" << QStringList{notes};
    QTest::newRow("widgets using platform/x11")
        << "widgets/pictures.cpp" << "#include \"platform/x11/taskbar.h\"" << QStringList{widgets};
    QTest::newRow("widgets using notes") << "widgets/twips.h" << "#include \"notes/notefile.h\"" << QStringList{widgets};
    QTest::newRow("widgets using widgets") << "widgets/pictures.cpp" << "#include \"widgets/twips.h\"" << QStringList{};
    QTest::newRow("session using the control window")
        << "control/notessession.cpp" << "#include \"control/mainwindow.h\"" << QStringList{session};
    // The forbidden pattern stops at "control/mainwindow" with no closing quote, so it also
    // catches longer names such as this one.
    QTest::newRow("session using the control window's design")
        << "control/notessession.h" << "#include \"control/mainwindowdesign.h\"" << QStringList{session};
    QTest::newRow("control window using the session")
        << "control/mainwindow.cpp" << "#include \"control/notessession.h\"" << QStringList{};
    QTest::newRow("xcb in platform/x11") << "platform/x11/x11properties.h" << "#include <xcb/xcb.h>" << QStringList{};
    QTest::newRow("xcb in notes") << "notes/notewindow.cpp" << "#include <xcb/xcb.h>" << QStringList{x11};
    QTest::newRow("Xlib in platform") << "platform/messages.cpp" << "#include <X11/Xlib.h>" << QStringList{x11};
    QTest::newRow("unistd in io") << "io/textfile.cpp" << "#include <unistd.h>" << QStringList{};
    QTest::newRow("sys in platform/posix") << "platform/posix/ownstate.cpp" << "#include <sys/stat.h>" << QStringList{};
    QTest::newRow("signal in control") << "control/session.cpp" << "#include <signal.h>" << QStringList{posix};
    // Being under platform/x11 lifts the X11 rule only; the POSIX rule exempts platform/posix/ and
    // io/.
    QTest::newRow("poll in platform/x11") << "platform/x11/frameextents.cpp" << "#include <poll.h>" << QStringList{posix};
    QTest::newRow("pwd in widgets") << "widgets/programidentity.cpp" << "#include <pwd.h>" << QStringList{posix};
    QTest::newRow("spaced directive") << "main.cpp" << "  #  include   <sys/types.h>" << QStringList{posix};
    // The POSIX pattern wants the full name up to the closing bracket, "signal.h>", so <csignal>
    // passes.
    QTest::newRow("C++ signal header") << "control/session.cpp" << "#include <csignal>" << QStringList{};
    QTest::newRow("Qt header in io") << "io/textfile.cpp" << "#include <QFile>" << QStringList{};
    // No pattern forbids platform to control; the row breaks a rule only because the path is
    // absent from the set in matcher().
    QTest::newRow("former path") << "control/mainwindow.cpp" << "#include \"platform/taskbar.h\"" << QStringList{root};
    QTest::newRow("not from the root") << "notes/notewindow.cpp" << "#include \"notetextedit.h\"" << QStringList{root};
    // The expected names stand in table order, since the lists are compared element by element.
    QTest::newRow("two rules at once") << "io/textfile.cpp" << "#include \"notes/gone.h\"" << QStringList{ioPlatform, root};
    QTest::newRow("commented out") << "io/textfile.cpp" << "// #include \"notes/notefile.h\"" << QStringList{};
}

void TestIncludes::matcher()
{
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(QStringList, broken);

    // Stands in for the source tree. A quoted include in matcher_data() that is meant to pass the
    // root rule must be listed here, or its row reports that rule too.
    const QSet<QString> tree{"control/mainwindow.h", "control/mainwindowdesign.h",
                             "control/notessession.h", "control/session.h",
                             "io/textfile.h", "notes/notefile.h", "notes/notetextedit.h",
                             "platform/messages.h", "platform/x11/taskbar.h",
                             "widgets/messagedialog.h", "widgets/twips.h"};
    const auto inTree = [&tree](const QString &path) { return tree.contains(path); };
    QCOMPARE(brokenRules(file, line, inTree), broken);
}

void TestIncludes::readsTheProgram_data()
{
    QTest::addColumn<QString>("file");

    // A file from the root, from each folder and from both subfolders of platform, so a folder
    // missing from programSources() or a search that stays at the top level is noticed.
    for (const char *file : {"main.cpp", "io/textfile.cpp", "widgets/twips.h", "platform/platformservices.h",
                             "platform/x11/x11properties.h", "platform/posix/unixsignals.cpp",
                             "notes/notefile.cpp", "colour/colourfile.cpp", "print/printgeometry.cpp",
                             "control/session.cpp", "desktop/trayicon.cpp"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

// The rows below are only as good as the list of files they read.
void TestIncludes::readsTheProgram()
{
    QFETCH(QString, file);

    QVERIFY2(programSources().contains(file), qPrintable(file));
}

void TestIncludes::layering_data()
{
    QTest::addColumn<QString>("rule");

    // One row for each rule, so a broken rule is reported by name and the others still run.
    for (const Rule &rule : rules())
        QTest::newRow(rule.name) << QString::fromLatin1(rule.name);
}

void TestIncludes::layering()
{
    QFETCH(QString, rule);

    const auto inTree = [](const QString &path) { return QFile::exists(sourceDir + u'/' + path); };
    // The row carries only the name, so the rule itself is looked up again here.
    const auto match = std::find_if(rules().begin(), rules().end(),
                                    [&rule](const Rule &r) { return rule == QLatin1String(r.name); });
    QVERIFY(match != rules().end());

    // Gathers every offending line before failing, so one run shows all there is to mend for this
    // rule.
    QStringList broken;
    for (const QString &path : programSources()) {
        QFile file(sourceDir + u'/' + path);
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
        // Raised before it is used, so the first line is 1 and the message reads like
        // "io/textfile.cpp:12: ...".
        int number = 0;
        while (!file.atEnd()) {
            // Removes the line end, which would otherwise break up the message.
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            ++number;
            if (breaks(*match, path, includedName(line), inTree))
                broken << QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(line);
        }
    }
    // Both values go into one arg() call, so a %1 or %2 inside a quoted source line is not taken
    // for a placeholder.
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("breaks \"%1\":\n  %2").arg(rule, broken.join(u"\n  "))));
}

// No application object is made; the tests need only strings, expressions and files.
QTEST_APPLESS_MAIN(TestIncludes)
#include "tst_includes.moc"

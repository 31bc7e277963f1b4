/*
 * Turns the program's arguments into a CommandLine value that says what to do and which notes
 * folder to use, without acting on either. fromMain decodes argv into strings, and parse runs such
 * a list through a parser that lives only for that call. The checks come in a fixed order: syntax
 * errors, help, version, stray arguments, then folder conflicts. The first that applies decides
 * the result; when none does, the default action Run stands.
 */
#include "control/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#ifndef PINLETS_VERSION
#error "The build names the program's version in PINLETS_VERSION."
#endif

namespace {

// The options Qt's application object takes for itself and removes before the program sees
// them. A session manager restarts the program with -session, and users pass -platform or
// -style; none of them may be refused as unknown.
void acceptToolkitOptions(QCommandLineParser &parser)
{
    // Declared with a value, so the parser takes the next word along: in "-platform xcb" the word
    // xcb belongs to the option and does not become a positional argument, which parse would
    // refuse.
    static const char *const withValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
        "name", "title", "visual", "session", "style", "stylesheet", "qwindowgeometry",
        "qwindowicon", "qwindowtitle", "qmljsdebugger",
    };
    static const char *const withoutValue[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};
    for (const char *name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        // Still parsed, but left out of helpText(), so the usage lists the program's own options.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : withoutValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString usageText(const QCommandLineParser &parser)
{
    // Without an application object Qt cannot name the program in its usage line.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("pinlets"));
    return text;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform xcb); -f still names the folder.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Up to ten short notes on the desktop. The notes are kept as Note1.TXT to Note10.TXT,\n"
        "and the colour as Note12.TXT, in the notes folder: the folder the program is started\n"
        "in, unless an option below names another."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption folder({QStringLiteral("f"), QStringLiteral("folder")},
                                    QStringLiteral("Keep the notes in <folder>, created if missing."),
                                    QStringLiteral("folder"));
    const QCommandLineOption userFolder(QStringLiteral("user-folder"),
                                        QStringLiteral("Keep the notes in the per-user data folder, "
                                                       "$XDG_DATA_HOME/pinlets (by default "
                                                       "~/.local/share/pinlets), created if missing."));
    parser.addOption(folder);
    parser.addOption(userFolder);
    acceptToolkitOptions(parser);

    CommandLine line;
    // The reason comes first and the whole usage follows it, after a blank line.
    const auto refuse = [&](const QString &why) {
        line.action = Action::Refuse;
        line.text = QStringLiteral("pinlets: %1\n\n").arg(why) + usageText(parser);
        return line;
    };
    // Unlike process(), parse() reports a bad option through its return value instead of printing
    // and ending the program.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // addHelpOption() registers help-all too but returns only the help option, so help-all is
    // asked for by name. Help goes before the checks below: --help with a stray argument still
    // prints the usage.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.action = Action::PrintHelp;
        line.text = usageText(parser);
        if (parser.isSet(QStringLiteral("help-all")))
            line.text += QStringLiteral("\nQt's own options, such as -platform, -style and -session, are passed on to Qt.\n");
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::PrintVersion;
        // The preprocessor joins the three literals, so PINLETS_VERSION must be defined as a
        // quoted string.
        line.text = QStringLiteral("Pinlets " PINLETS_VERSION "\n");
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(folder) && parser.isSet(userFolder))
        return refuse(QStringLiteral("--folder and --user-folder name two notes folders; give one."));
    // value() gives the last of several, so without this "-f a -f b" would silently use b.
    if (parser.values(folder).size() > 1)
        return refuse(QStringLiteral("--folder is given more than once; give one notes folder."));
    if (parser.isSet(folder)) {
        line.folderName = parser.value(folder);
        // "--folder=" parses without error and gives an empty value, so it has to be caught here.
        if (line.folderName.isEmpty())
            return refuse(QStringLiteral("--folder needs the name of a folder."));
        line.folder = Folder::Named;
    } else if (parser.isSet(userFolder)) {
        line.folder = Folder::User;
    }
    return line;
}

QStringList CommandLine::fromMain(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

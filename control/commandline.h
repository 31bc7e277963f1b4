#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line. Parsing needs no application object,
// so --help, --version and a mistyped option are answered without a display and without
// touching a file.
struct CommandLine final
{
    enum class Action {
        Run,          // start the program in the notes folder below
        PrintHelp,    // print text on standard output, exit 0
        PrintVersion, // print text on standard output, exit 0
        Refuse,       // print text on standard error, exit 2
    };
    enum class Folder {
        Working, // the folder the program was started in
        Named,   // the folder given with --folder
        User,    // the per-user data folder (--user-folder)
    };

    Action action = Action::Run;
    Folder folder = Folder::Working;
    QString folderName; // the --folder argument, as given
    QString text;       // what to print for every action but Run

    // arguments as main() received them, the program's name first.
    static CommandLine parse(const QStringList &arguments);
    // main()'s own arguments, decoded as the system decodes file names.
    static QStringList fromMain(int argc, char *argv[]);
};

#include "control/commandline.h"
#include "control/mainwindow.h"
#include "control/notesfolder.h"
#include "control/session.h"
#include "platform/posix/instancechannel.h"
#include "platform/posix/instancelock.h"
#include "platform/x11/windowsystem.h"
#include "widgets/programidentity.h"
#include "widgets/qttranslations.h"
#include "widgets/returnkeyfilter.h"

#include <QApplication>

#include <cstdio>

namespace {

// A second start in a folder where a copy runs must not show the same notes twice, nor later
// save stale text over the running copy's: it hands over to that copy and ends.
int handOverToRunningCopy(int argc, char *argv[], const QString &channelPath)
{
    QCoreApplication app(argc, argv);
    switch (InstanceChannel::askToShow(channelPath, 5000)) {
    case InstanceChannel::HandOver::HandedOver:
        return 0;
    case InstanceChannel::HandOver::NoAnswer:
        std::fputs("Pinlets already runs in this folder and does not answer.\n", stderr);
        return 1;
    case InstanceChannel::HandOver::OtherUsersSocket:
        std::fprintf(stderr, "Pinlets: the place where a later start hands over to the running copy, %s, belongs to another user.\n",
                     qPrintable(channelPath));
        return 1;
    }
    return 1;
}

// Answers the command line and moves into the notes folder. Returns the exit status when the
// program must end here, or -1 to go on.
int settleCommandLine(int argc, char *argv[])
{
    const CommandLine line = CommandLine::parse(CommandLine::fromMain(argc, argv));
    switch (line.action) {
    case CommandLine::Action::PrintHelp:
    case CommandLine::Action::PrintVersion:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fputs(line.text.toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    QString folder;
    if (line.folder == CommandLine::Folder::Named)
        folder = line.folderName;
    else if (line.folder == CommandLine::Folder::User) {
        const std::optional<QString> user = NotesFolder::userFolder();
        if (!user) {
            std::fputs("pinlets: cannot find your data folder: neither XDG_DATA_HOME nor HOME is set\n", stderr);
            return 2;
        }
        folder = *user;
    }
    if (folder.isEmpty())
        return -1;
    if (const QString refused = NotesFolder::enter(folder); !refused.isEmpty()) {
        std::fprintf(stderr, "pinlets: %s\n", refused.toLocal8Bit().constData());
        return 1;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything else: the lock, the hand-over channel and every note file are named
    // relative to the working folder, which from here on is the notes folder.
    if (const int status = settleCommandLine(argc, argv); status >= 0)
        return status;
    // Every window here stands at a fixed place, and Wayland lets no program place its own
    // windows, so a Wayland session runs the program through XWayland unless the user chose a
    // Qt platform.
    WindowSystem::preferXServerUnderWayland();
    // Taken before the control window exists: its start-up reads, and may clean, the folder's
    // files, which only the copy holding the folder may do.
    InstanceLock lock;
    const InstanceLock::Claim claim = lock.claim();
    if (claim == InstanceLock::Claim::HeldByOther)
        return handOverToRunningCopy(argc, argv, lock.channelPath());
    if (claim == InstanceLock::Claim::Unavailable)
        std::fprintf(stderr, "Pinlets: a second copy of Pinlets cannot be kept out of this notes folder, because %s.\n",
                     qPrintable(lock.problem()));

    QApplication app(argc, argv);
    Session::restartInWorkingFolder();
    ProgramIdentity::applyToApplication();
    QtTranslations::install();
    // The program ends only through Exit: hiding the control window to the tray, or closing
    // the last message box while it is hidden, must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    ReturnKeyFilter::installOnApplication();

    InstanceChannel channel;
    if (claim == InstanceLock::Claim::Taken && !channel.listen(lock.channelPath()))
        std::fprintf(stderr, "Pinlets: a later start in this folder cannot reach this copy: %s.\n",
                     qPrintable(channel.errorString()));

    MainWindow window;
    QObject::connect(&channel, &InstanceChannel::showRequested, &window, &MainWindow::bringForward);
    window.show();
    return QApplication::exec();
}

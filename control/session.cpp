#include "control/session.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QtGlobal>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Session {

namespace {

int signalPipe[2] = {-1, -1};

// A signal handler may do almost nothing: it only wakes the event loop through a pipe.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

std::function<void()> &abruptExitSave()
{
    static std::function<void()> save;
    return save;
}

void onProcessExit()
{
    if (auto save = std::exchange(abruptExitSave(), {}))
        save();
}

// Left alone, a quit request closes every window first, and closing the control window asks
// the Exit question, which nobody may be there to answer at the end of a session.
class QuitRequestFilter final : public QObject
{
public:
    QuitRequestFilter(QObject *parent, std::shared_ptr<std::function<void()>> onQuit)
        : QObject(parent), m_onQuit(std::move(onQuit))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        (*m_onQuit)();
        return true;
    }

private:
    std::shared_ptr<std::function<void()>> m_onQuit;
};

} // namespace

void choosePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (wayland)
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void watchForEnd(QObject *context, std::function<void()> onEnd)
{
    auto run = std::make_shared<std::function<void()>>(std::move(onEnd));

    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(signal, &action, nullptr);
    }
    if (signalPipe[0] >= 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
        QObject::connect(notifier, &QSocketNotifier::activated, context, [run] {
            char bytes[16];
            [[maybe_unused]] const auto read = ::read(signalPipe[0], bytes, sizeof bytes);
            (*run)();
        });
    }

    // The session manager ends the program, once the logout is certain, by a quit request.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(new QuitRequestFilter(context, run));
}

void watchForCommitData(QObject *context, std::function<void()> onCommit)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, context,
                         [onCommit = std::move(onCommit)](QSessionManager &) { onCommit(); });
    }
}

} // namespace Session

namespace Session {

void saveOnAbruptExit(QObject *context, std::function<void()> save)
{
    static const bool registered = std::atexit(onProcessExit) == 0;
    if (!registered)
        return;
    abruptExitSave() = std::move(save);
    QObject::connect(context, &QObject::destroyed, [] { abruptExitSave() = {}; });
}

} // namespace Session

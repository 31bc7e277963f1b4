#include "platform/posix/unixsignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Made once and never closed: a handler may still be writing into it while a watcher goes.
int wakeUp[2] = {-1, -1};

bool openWakeUp()
{
    if (wakeUp[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeUp) != 0)
        return false;
    // Neither end may block: a handler must return at once, and the reader empties the socket
    // without knowing how many signals came.
    ::fcntl(wakeUp[0], F_SETFL, O_NONBLOCK);
    ::fcntl(wakeUp[1], F_SETFL, O_NONBLOCK);
    return true;
}

// A signal handler may do almost nothing: it only wakes the event loop, telling which signal.
void onSignal(int signalNumber)
{
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(wakeUp[1], &byte, 1);
}

} // namespace

UnixSignals::UnixSignals(std::initializer_list<int> signalNumbers, QObject *parent) : QObject(parent)
{
    if (!openWakeUp())
        return;
    // What a watcher before this one left unread was meant for that one.
    unsigned char stale[16];
    while (::read(wakeUp[0], stale, sizeof stale) > 0) { }
    auto *notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UnixSignals::readPending);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers) {
        Caught caught{number, {}};
        if (::sigaction(number, &action, &caught.previous) == 0)
            m_caught.push_back(caught);
    }
}

UnixSignals *UnixSignals::watchStopSignals(QObject *parent)
{
    return new UnixSignals({SIGTERM, SIGHUP, SIGINT}, parent);
}

UnixSignals::~UnixSignals()
{
    for (const Caught &caught : m_caught)
        ::sigaction(caught.number, &caught.previous, nullptr);
}

void UnixSignals::readPending()
{
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(wakeUp[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}

#pragma once

#include <QObject>

#include <initializer_list>
#include <vector>

#include <signal.h>

// Brings POSIX signals into the event loop: while this object exists, each of the given
// signals is caught and reported by received() from the event loop, where any code may run.
// One watcher at a time: the signals' handlers are the process's own, and this puts back the
// ones it found when it goes.
class UnixSignals final : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignals(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~UnixSignals() override;

    // The ways a desktop, a terminal or a service manager asks a program to stop: SIGTERM,
    // SIGHUP and SIGINT.
    static UnixSignals *watchStopSignals(QObject *parent);

signals:
    void received(int signalNumber);

private:
    void readPending();

    struct Caught
    {
        int number;
        struct sigaction previous;
    };
    std::vector<Caught> m_caught;
};

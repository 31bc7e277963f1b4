#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// How a later start in the same notes folder reaches the copy already running there: a local
// socket beside the folder's lock, in the user's runtime folder. Both ends speak only to a
// process of their own user, whatever the socket's file allows. The socket is the system's own
// with the event loop watching it: Qt's local sockets would bring its network library, and the
// eight libraries under it, into every start of the program for one line of text.
class InstanceChannel final : public QObject
{
    Q_OBJECT

public:
    // What came of a later start's request.
    enum class HandOver {
        HandedOver,       // the request went to this user's running copy
        NoAnswer,         // nothing listened at the socket in time, or the request could not be sent
        OtherUsersSocket, // another user's process listens there; it was told nothing
    };

    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // In the copy that holds the folder's lock, so a socket left behind by a copy that died
    // may be replaced. Needs the application object; false when nothing could listen (see
    // errorString()).
    bool listen(const QString &socketPath);
    QString errorString() const { return m_error; }

    // In a later start: asks the running copy to show its control window. Waits up to
    // timeoutMs for the running copy, which may still be starting, to listen.
    static HandOver askToShow(const QString &socketPath, int timeoutMs);

signals:
    // A later start of this user asked for the control window.
    void showRequested();

private:
    void acceptRequests();
    void readRequest(int descriptor, QSocketNotifier *notifier);

    int m_listening = -1;
    QByteArray m_socketFile;
    QSocketNotifier *m_accepting = nullptr;
    QString m_error;
};

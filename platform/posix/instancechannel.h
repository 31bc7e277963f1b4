#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// How a later start in the same notes folder reaches the copy already running there. The
// channel is named after the folder itself (device and inode) and the user, not after its
// path, so that two paths of one folder meet and two folders never do.
class InstanceChannel final : public QObject
{
    Q_OBJECT

public:
    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The channel's name for the working folder; empty when the folder cannot be examined.
    static QString nameForWorkingFolder();
    static QString nameFor(unsigned long long user, unsigned long long device, unsigned long long inode);

    // In the copy that holds the folder's lock, so a name left behind by a crashed copy may be
    // taken over. Needs the application object; false when nothing could listen.
    bool listen(const QString &name);

    // In a later start: asks the running copy to show its control window. Waits up to
    // timeoutMs for the running copy, which may still be starting, to listen.
    static bool askToShow(const QString &name, int timeoutMs);

signals:
    // A later start asked for the control window.
    void showRequested();

private:
    void acceptRequests();

    QLocalServer *m_server = nullptr;
};

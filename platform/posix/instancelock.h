#pragma once

#include "platform/posix/privatefolder.h"

#include <QString>

// The mark that a copy of the program runs in the notes folder: an advisory lock on a file of
// the user's runtime folder named after the notes folder's identity, not in the notes folder,
// so a folder synced, copied or restored from another machine never brings a lock along. The
// lock goes with the process: a copy that crashed or was killed holds nothing afterwards.
class InstanceLock final
{
public:
    enum class Claim {
        Taken,        // this copy holds the folder
        HeldByOther,  // a running copy holds it
        Unavailable,  // no lock can be had (see problem()): run without one
    };

    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Needs no application object. A copy that holds the lock keeps it until it is destroyed.
    Claim claim();

    // Why the lock could not be had, in words a user understands.
    QString problem() const { return m_problem; }

    // Where the copy holding the lock listens for a later start: a socket beside the lock.
    // Empty when there is no runtime folder.
    QString channelPath() const { return m_channelPath; }

private:
    void release();

    PrivateFolder m_folder;
    int m_fd = -1;
    QString m_problem;
    QString m_channelPath;
};

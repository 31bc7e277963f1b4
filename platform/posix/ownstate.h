#pragma once

#include "platform/posix/privatefolder.h"

#include <QByteArray>

// Where the program keeps what it knows about a notes folder besides the notes themselves: on
// this machine, for this user, never in the notes folder, which the user may sync, share, copy
// or restore elsewhere.
namespace OwnState {

// The notes folder as the program's own state names it: by what it is (device and inode), so
// that two paths of one folder meet and two folders never do; the path is kept for messages.
struct FolderIdentity
{
    bool known = false;
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray path;
    // When the folder was made ("seconds.nanoseconds"), where the file system keeps it; empty
    // otherwise. It tells a folder from a later one that was given the same inode.
    QByteArray born;

    // "<device>-<inode>", a name for files and folders of this notes folder's own.
    QByteArray key() const;
};

// The working folder, which from the start on is the notes folder.
FolderIdentity workingFolder();

// For what lives only while the program runs (the lock, the hand-over socket):
// $XDG_RUNTIME_DIR/pinlets; without an absolute XDG_RUNTIME_DIR, /run/user/<uid>/pinlets when the
// login made that folder for this user, else /tmp/pinlets-<uid>. Never the temporary folder
// TMPDIR names, so two starts with different TMPDIRs still meet.
PrivateFolder runtimeFolder();

// For what must outlive a crash (the recovery records): $XDG_STATE_HOME/pinlets, by default
// ~/.local/state/pinlets. Refused, with the reason, when neither variable gives a place.
PrivateFolder stateFolder();

// This machine's name among the user's machines, for state kept in a home folder that several
// machines may share: the systemd/D-Bus machine id, or the host name when there is none. Only
// letters, digits, '-', '_' and '.'.
QByteArray machineName();

} // namespace OwnState

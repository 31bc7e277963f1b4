#pragma once

#include <QLockFile>

#include <memory>

// The mark that a copy of the program runs in the notes folder: the lock file
// ".pinlets/instance.lock", always named relative to the working folder, whose own path may not
// be valid text. The lock goes with the process: a copy that crashed or was killed leaves a
// lock that the next start takes over.
class InstanceLock final
{
public:
    enum class Claim {
        Taken,        // this copy holds the folder
        HeldByOther,  // a running copy holds it
        Unavailable,  // the folder cannot hold a lock (read-only, full): run without one
    };

    static constexpr const char *folderName = ".pinlets";
    static constexpr const char *fileName = ".pinlets/instance.lock";

    InstanceLock();
    ~InstanceLock();

    // Needs no application object. A copy that holds the lock keeps it until it is destroyed.
    Claim claim();

private:
    std::unique_ptr<QLockFile> m_lock;
};

#include "platform/instancelock.h"

#include <QDir>
#include <QFileDevice>

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock() = default;

InstanceLock::Claim InstanceLock::claim()
{
    const QDir here;
    // Only the user's own: the folder also keeps what was typed and not yet saved.
    if (!here.exists(QLatin1String(folderName))
        && !here.mkdir(QLatin1String(folderName),
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        && !here.exists(QLatin1String(folderName)))
        return Claim::Unavailable;

    m_lock = std::make_unique<QLockFile>(QLatin1String(fileName));
    // A copy may run for weeks: the lock never goes stale by age, only when its process is gone.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Claim::Taken;
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    return error == QLockFile::LockFailedError ? Claim::HeldByOther : Claim::Unavailable;
}

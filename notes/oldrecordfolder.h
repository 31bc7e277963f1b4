#pragma once

#include "notes/recordstore.h"

#include <QList>
#include <QString>

// Earlier versions kept the recovery records, and the lock, in a hidden ".pinlets" folder of
// the notes folder. The first start of this version takes the user's own records from there
// into the records folder, where start-up replays them as any other, and removes what is left
// of the old folder; what belongs to another user, or is a link, stays as it is.
namespace OldRecordFolder {

// Relative to the notes folder.
inline constexpr char recordsPath[] = ".pinlets/recovery";

struct TakenOver
{
    // The slots whose old records are now in the records folder.
    QList<int> moved;
    // The user's own old records that could not be moved, relative to the notes folder; they
    // stay where they are.
    QStringList left;
};

// Does nothing without a records folder to move into.
TakenOver takeOver(const RecordStore &store);

} // namespace OldRecordFolder

#pragma once

#include <QString>

// The copies a sync program leaves beside a note file when two computers changed it at once:
//   Syncthing           Note3.sync-conflict-20240131-142501-ABCDEF7.TXT
//   Nextcloud, ownCloud Note3 (conflicted copy 2024-01-31 142501).TXT
//   Dropbox             Note3 (Ann's conflicted copy 2024-01-31).TXT
// Their own temporary files (".syncthing.Note3.TXT.tmp", "~syncthing~Note3.TXT.tmp") and
// Pinlets' own (".Note3.TXT.pinlets-save-XXXXXX") are not copies.
namespace ConflictCopy {

// The note (1 to 10) whose copy the file name is; 0 when it is no note's conflict copy.
int noteOf(const QString &fileName);

} // namespace ConflictCopy

#pragma once

#include <QString>

// The desktop's trash: the freedesktop.org trash of the volume a file is on, which file
// managers list and restore from. A deleted note goes there, so that a Delete clicked by
// mistake can be undone from the file manager.
namespace Trash {

enum class Outcome {
    Trashed, // the file is in the trash, under files/, with its information file under info/
    Removed, // no trash could take it (or it is not a regular file): removed for good
    Left,    // missing, or it could be neither moved nor removed: nothing changed
};

// Moves a file of the working folder, given by its bare name, to the trash of the working
// folder's volume: $XDG_DATA_HOME/Trash (~/.local/share/Trash) when the folder is on the same
// volume, otherwise $topdir/.Trash/$uid or $topdir/.Trash-$uid at the top of its volume. The
// file is only ever renamed, never copied: its bytes, owner and mode stay as they were. Its
// information file is written and synced before the rename, and both folders are synced
// after it, so that after a power cut the note is in one of the two places, never in neither.
// A repeated name takes a number before its extension ("Note3.2.TXT"). Where the volume has no
// trash that this user owns, the file is removed and its folder synced, as TextFile::remove()
// does. Folders the trash needs are made the user's alone (0700).
Outcome moveToTrashDurably(const QString &name);

} // namespace Trash

#pragma once

#include "io/textfile.h"
#include "notes/noteslots.h"

#include <QList>
#include <QString>

// The commands that work on the note slots, in slot order, each slot finished before the
// next. They show nothing themselves: the control window turns their outcome into messages.
namespace NoteCommands {

// What New did.
enum class NewOutcome { Opened, UnusedAlreadyOpen, AllInUse };

// A shown note whose file could not be written; it stays on the screen.
using UnsavedNote = NoteSlots::Unsaved;

// New: shows the first slot with no text; when that slot is already shown, New takes nothing.
// A closed or hidden slot whose file still holds a note, or cannot be read, is passed over,
// so a later save cannot overwrite that note with an empty one.
NewOutcome openNewNote(NoteSlots &notes);

// Closes every slot without saving.
void closeAll(NoteSlots &notes);

// Delete All: closes every slot and deletes every note file.
void deleteAll(NoteSlots &notes);

// Why a write did not happen, in words a user understands: the system's own text for a
// system error ("No space left on device").
QString reasonText(const TextFile::WriteResult &outcome);

// The names of the notes that were not saved and why, one line each, for a message.
QString describe(const QList<UnsavedNote> &unsaved);

// Which notes hold which text after saves that kept someone else's text beside the one typed
// here, one line each; a note still on the screen whose file does not hold its text is named
// as not saved.
QString describe(const QList<NoteSlots::OtherTextKept> &kept, NoteSlots &notes);

} // namespace NoteCommands

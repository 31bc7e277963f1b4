#include "control/notecommands.h"

#include "notes/notefile.h"
#include "notes/noteslots.h"

namespace NoteCommands {

NewOutcome openNewNote(NoteSlots &notes)
{
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (!notes.text(slot).isEmpty())
            continue;
        if (!NoteFile::readNoteFile(slot).isEmpty())
            continue;
        if (notes.state(slot) == SlotState::Shown)
            return NewOutcome::UnusedAlreadyOpen;
        notes.show(slot);
        return NewOutcome::Opened;
    }
    return NewOutcome::AllInUse;
}

QList<UnsavedNote> saveAndCloseAll(NoteSlots &notes)
{
    QList<UnsavedNote> unsaved;
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        QString reason;
        if (!notes.saveSlot(slot, &reason)) {
            unsaved.append({slot, reason});
            continue;
        }
        notes.closeSlot(slot);
    }
    return unsaved;
}

void closeAll(NoteSlots &notes)
{
    for (int slot = 1; slot <= NoteSlots::count; ++slot)
        notes.closeSlot(slot);
}

void deleteAll(NoteSlots &notes)
{
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        notes.closeSlot(slot);
        NoteFile::deleteNoteFile(slot);
    }
}

QString describe(const QList<UnsavedNote> &unsaved)
{
    QStringList lines;
    for (const UnsavedNote &note : unsaved)
        lines << QStringLiteral("Pinlet %1 (%2): %3").arg(note.slot).arg(NoteFile::noteFileName(note.slot), note.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace NoteCommands

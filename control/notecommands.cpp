/*
 * Carries out the commands on the note slots and words their outcome for the user. Commands walk
 * the slots from 1 to NoteSlots::count, using NoteSlots for the windows and NoteFile for the
 * files. The describe functions build one line per entry, and the one for kept texts also reads
 * note files to tell what is saved. Nothing is remembered between calls.
 */
#include "control/notecommands.h"

#include "notes/notefile.h"
#include "notes/noteslots.h"

namespace NoteCommands {

NewOutcome openNewNote(NoteSlots &notes)
{
    // The lowest suitable slot decides: with slot 3 free and slot 5 shown but empty, slot 3 is
    // opened and slot 5 is not looked at.
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (!notes.text(slot).isEmpty())
            continue;
        // A shown, empty note is the unused one, even when the user emptied a saved note:
        // New opens nothing, so no file is at risk.
        if (notes.state(slot) == SlotState::Shown)
            return NewOutcome::UnusedAlreadyOpen;
        if (NoteFile::holdsNote(slot))
            continue;
        notes.show(slot);
        return NewOutcome::Opened;
    }
    return NewOutcome::AllInUse;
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

QString reasonText(const TextFile::WriteResult &outcome)
{
    switch (outcome.failure) {
    // No failure has no reason, so this ends at the empty string below.
    case TextFile::WriteFailure::None:
        break;
    case TextFile::WriteFailure::ReadOnly:
        return QStringLiteral("the file is read-only");
    case TextFile::WriteFailure::NotRegularFile:
        return QStringLiteral("it is not a plain file (a folder, device or pipe has its name)");
    case TextFile::WriteFailure::Unreadable:
        return QStringLiteral("the file cannot be read, so it is not written over");
    case TextFile::WriteFailure::TooLarge:
        return QStringLiteral("the file is larger than %1 MB, so it is not written over")
            .arg(TextFile::sizeLimit / (1024 * 1024));
    case TextFile::WriteFailure::System:
        // The error number is used for this kind of failure only.
        return qt_error_string(outcome.error);
    case TextFile::WriteFailure::ChangedWhileSaving:
        return QStringLiteral("someone else changed the file while it was being saved, so it is not written over");
    case TextFile::WriteFailure::ChangedElsewhere:
        return QStringLiteral("someone else saved another text in the file meanwhile, and no Pinlet is free "
                              "to keep that text, so it is not written over");
    }
    return QString();
}

QString describe(const QList<UnsavedNote> &unsaved)
{
    QStringList lines;
    // The file name and reason go in through one arg() call, so a percent sign and digit in the
    // system's text are not taken for a placeholder.
    for (const UnsavedNote &note : unsaved)
        lines << QStringLiteral("Pinlet %1 (%2): %3").arg(note.slot).arg(NoteFile::noteFileName(note.slot), reasonText(note.outcome));
    return lines.join(QLatin1Char('\n'));
}

QString describe(const QList<NoteSlots::OtherTextKept> &kept, NoteSlots &notes)
{
    QStringList lines;
    for (const NoteSlots::OtherTextKept &both : kept) {
        const QString own = NoteFile::noteFileName(both.slot);
        const QString other = NoteFile::noteFileName(both.otherSlot);
        // A slot no longer shown counts as saved without a look at its file; a shown one must
        // match its file byte for byte once encoded.
        const bool saved = notes.state(both.slot) != SlotState::Shown
                           || NoteFile::readNoteBytes(both.slot) == NoteFile::encodeNoteText(notes.text(both.slot));
        // Both sentences number their placeholders alike, since each arg() below fills the lowest
        // number left: own slot, own file, other slot, other file.
        const QString line = saved ? QStringLiteral("Pinlet %1 (%2) holds the text typed here; the other text, saved "
                                                    "in %2 meanwhile, is now Pinlet %3 (%4).")
                                   : QStringLiteral("The other text, saved in %2 meanwhile, is now Pinlet %3 (%4); "
                                                    "Pinlet %1 keeps the text typed here but is not saved.");
        lines << line.arg(both.slot).arg(own).arg(both.otherSlot).arg(other);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace NoteCommands

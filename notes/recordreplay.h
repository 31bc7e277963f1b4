#pragma once

#include "notes/recordstore.h"

#include <QList>
#include <QString>

// What start-up does with the recovery records before any note is shown: every recorded text
// goes into a note file, so that the start goes on exactly as if it had been saved, and a
// record goes only once its text is in a note file.
namespace RecordReplay {

struct Replayed
{
    enum class Outcome {
        // Written into its own note file, which still held what the record was based on, or
        // nothing at all.
        IntoOwnFile,
        // Its note file was changed by hand or could not be written: the text went into the
        // first note file that was missing or empty.
        IntoFreeSlot,
        // A note file holds this very text already: saved after all, or put there by an
        // earlier start whose removal of the record a crash undid.
        AlreadyInNote,
        // An empty text whose note file changed since: the file's text wins, nothing is lost.
        Discarded,
        // No note file is free: the record is kept under a name of its own until a later start
        // finds one.
        Kept,
        // Not a whole record: kept aside, never written into a note.
        Unreadable,
    };
    int slot = 0;
    Outcome outcome = Outcome::Kept;
    // The note file that holds the text now.
    int target = 0;
    // Where the record is kept, for Kept and Unreadable.
    QString record;
    RecordStore::ReadProblem problem = RecordStore::ReadProblem::None;
};

// Puts every record's text into a note file and removes the record, as described above: the
// live records first, by slot, then those kept by earlier starts, oldest first.
QList<Replayed> replay(const RecordStore &store);

} // namespace RecordReplay

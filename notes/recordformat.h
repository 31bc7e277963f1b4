#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What keeps typed text through a crash: while a note's text differs from its file, the text
// waits in a record of its own in the notes folder's hidden ".pinlets/recovery", and the next
// start writes it into the note file before anything is shown. Records are addressed by
// relative paths only, so a folder whose name is not UTF-8 works as well as any.
namespace RecoveryRecords {

// ".pinlets/recovery/Note3.rec" for note 3.
QString recordPath(int slot);

// What a note file holds, as far as telling a change apart goes: "nothing" for a missing file
// or one holding the empty text, otherwise the SHA-256 of its bytes in hex.
QByteArray baseOf(const std::optional<QByteArray> &fileBytes);
// The base of the slot's note file as it is on disk now.
QByteArray fileBase(int slot);

struct Record
{
    int slot = 0;
    // What the note file held when the note's text was read (see baseOf).
    QByteArray base;
    // The note's text as its file would hold it.
    QByteArray noteBytes;
};

// A record's file: a few header lines, a blank line, then the note bytes. The length and
// the checksum in the header let a damaged record be told from a whole one.
QByteArray encode(const Record &record);
std::optional<Record> decode(const QByteArray &bytes);

// Writes the record atomically, creating the folder (0700) on first need. When the note file
// already holds these very bytes, there is nothing to keep: any record of the slot is dropped
// instead. Safe to call from a thread other than the windows'.
bool store(const Record &record);
// Removes the slot's record; a missing one is fine.
void drop(int slot);
// The slot's record, when there is a whole one.
std::optional<Record> read(int slot);
// True when a file stands at the slot's record path, whole or not.
bool exists(int slot);

// What start-up did with one record.
struct Replayed
{
    enum class Outcome {
        // Written into its own note file, which still held what the record was based on, or
        // nothing at all.
        IntoOwnFile,
        // Its note file was changed by hand or could not be written: the text went into the
        // first note file that was missing or empty.
        IntoFreeSlot,
        // An empty text whose note file changed since: the file's text wins, nothing is lost.
        Discarded,
        // No place to put it: the record stays for a later start.
        Kept,
    };
    int slot = 0;
    Outcome outcome = Outcome::Kept;
    int target = 0;
};

// Writes every recorded text into a note file and drops its record, as described above.
// Records are handled in slot order; a slot that still holds a record is never given another
// slot's text.
QList<Replayed> replay();

// One line for standard error about a record that did not simply go back into its own file;
// empty for one that did.
QString describe(const Replayed &replayed);

} // namespace RecoveryRecords

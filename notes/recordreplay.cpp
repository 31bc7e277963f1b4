#include "notes/recordreplay.h"

#include "notes/notefile.h"
#include "notes/noteslots.h"

#include <array>

namespace RecordReplay {

namespace {

using Outcome = Replayed::Outcome;

// The ten note files as replay left them so far, each read once.
class NoteFiles final
{
public:
    NoteFiles()
    {
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            place(slot) = NoteFile::readNote(slot);
    }
    const TextFile::ReadResult &at(int slot) const { return m_files[static_cast<std::size_t>(slot - 1)]; }
    // The first note file that holds exactly these bytes, or 0.
    int holding(const QByteArray &bytes) const
    {
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            if (at(slot).status == TextFile::ReadStatus::Read && at(slot).bytes == bytes)
                return slot;
        }
        return 0;
    }
    bool write(int slot, const QByteArray &bytes)
    {
        if (!NoteFile::writeNoteBytes(slot, bytes))
            return false;
        place(slot) = {TextFile::ReadStatus::Read, bytes};
        return true;
    }
    // The first note file that holds no note and takes the bytes, or 0.
    int writeIntoFreeSlot(const QByteArray &bytes)
    {
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            if (!NoteFile::holdsNote(at(slot)) && write(slot, bytes))
                return slot;
        }
        return 0;
    }

private:
    TextFile::ReadResult &place(int slot) { return m_files[static_cast<std::size_t>(slot - 1)]; }
    std::array<TextFile::ReadResult, NoteSlots::count> m_files;
};

struct Waiting
{
    RecordStore::Entry entry;
    RecordFormat::Record record;
};

} // namespace

QList<Replayed> replay(const RecordStore &store)
{
    QList<Replayed> done;
    if (!store.isValid())
        return done;
    store.removeLeftovers();
    NoteFiles files;
    QList<Waiting> kept;
    QList<Waiting> homeless;

    for (const RecordStore::Entry &entry : store.records()) {
        const RecordStore::ReadRecord read = store.read(entry.name, entry.slot);
        if (read.problem == RecordStore::ReadProblem::Missing)
            continue;
        if (read.problem != RecordStore::ReadProblem::None) {
            // Set aside, so that later typing into the note never writes over it.
            const QByteArray aside = store.setAside(entry.name, RecordStore::Kind::Unreadable, entry.slot)
                                         .value_or(entry.name);
            done.append({entry.slot, Outcome::Unreadable, 0, store.pathOf(aside), read.problem});
            continue;
        }
        const RecordFormat::Record &record = read.record;
        const bool emptied = NoteFile::holdsEmptyText(record.noteBytes);
        // A text that a note file holds already is never written again: a record that a power
        // cut kept after its text was saved, or after an earlier start put it into a free slot,
        // would otherwise become a note of its own. An emptied note is no text to duplicate,
        // so only its own file counts.
        const int holder = emptied ? (files.holding(record.noteBytes) == entry.slot ? entry.slot : 0)
                                   : files.holding(record.noteBytes);
        if (holder) {
            store.remove(entry.name);
            done.append({entry.slot, Outcome::AlreadyInNote, holder, {}, {}});
            continue;
        }
        if (entry.kind == RecordStore::Kind::Kept) {
            if (emptied) {
                store.remove(entry.name);
                done.append({entry.slot, Outcome::Discarded, 0, {}, {}});
            } else {
                kept.append({entry, record});
            }
            continue;
        }
        const TextFile::ReadResult &file = files.at(entry.slot);
        const bool readWhole = file.status == TextFile::ReadStatus::Read;
        const QByteArray fileNow = RecordFormat::baseOf(readWhole ? std::optional(file.bytes) : std::nullopt);
        // A file emptied by hand since loses nothing by taking its own note's text back.
        if ((fileNow == record.base || !NoteFile::holdsNote(file)) && files.write(entry.slot, record.noteBytes)) {
            store.remove(entry.name);
            done.append({entry.slot, Outcome::IntoOwnFile, entry.slot, {}, {}});
            continue;
        }
        if (emptied) {
            store.remove(entry.name);
            done.append({entry.slot, Outcome::Discarded, 0, {}, {}});
            continue;
        }
        homeless.append({entry, record});
    }

    // Those that waited longest go first.
    for (const Waiting &waiting : kept + homeless) {
        const RecordStore::Entry &entry = waiting.entry;
        if (const int target = files.writeIntoFreeSlot(waiting.record.noteBytes)) {
            store.remove(entry.name);
            done.append({entry.slot, Outcome::IntoFreeSlot, target, {}, {}});
            continue;
        }
        // A live record under a name of its own, so that typing into its note later writes a
        // new record beside it and never over it.
        QByteArray name = entry.name;
        if (entry.kind == RecordStore::Kind::Live)
            name = store.setAside(entry.name, RecordStore::Kind::Kept, entry.slot).value_or(entry.name);
        done.append({entry.slot, Outcome::Kept, 0, store.pathOf(name), {}});
    }
    return done;
}

} // namespace RecordReplay

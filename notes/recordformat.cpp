#include "notes/recoveryrecords.h"

#include "notes/notefile.h"
#include "notes/noteslots.h"
#include "platform/textfile.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace RecoveryRecords {

namespace {

constexpr QByteArrayView magic("Pinlets recovery record");
const QByteArray nothing = QByteArrayLiteral("nothing");

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The folders are made one step at a time with relative names, never through an absolute
// path that would have to be decoded.
bool makeFolder()
{
    for (const char *folder : {".pinlets", ".pinlets/recovery"}) {
        if (::mkdir(folder, 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool isSha256(const QByteArray &text)
{
    if (text.size() != 64)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

QString recordPath(int slot)
{
    return QStringLiteral(".pinlets/recovery/Note%1.rec").arg(slot);
}

QByteArray baseOf(const std::optional<QByteArray> &fileBytes)
{
    if (!fileBytes || NoteFile::decodeNoteText(*fileBytes).isEmpty())
        return nothing;
    return sha256(*fileBytes);
}

QByteArray fileBase(int slot)
{
    return baseOf(NoteFile::readNoteBytes(slot));
}

QByteArray encode(const Record &record)
{
    QByteArray bytes;
    bytes += magic;
    bytes += "\nslot " + QByteArray::number(record.slot);
    bytes += "\nbased-on " + record.base;
    bytes += "\nlength " + QByteArray::number(record.noteBytes.size());
    bytes += "\nsha256 " + sha256(record.noteBytes);
    bytes += "\n\n";
    bytes += record.noteBytes;
    return bytes;
}

std::optional<Record> decode(const QByteArray &bytes)
{
    const qsizetype headerEnd = bytes.indexOf("\n\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(headerEnd).split('\n');
    if (lines.size() != 5 || lines[0] != magic)
        return std::nullopt;
    auto field = [&lines](int index, QByteArrayView name) -> std::optional<QByteArray> {
        const QByteArray &line = lines[index];
        if (!line.startsWith(name) || line.size() <= name.size() || line[name.size()] != ' ')
            return std::nullopt;
        return line.mid(name.size() + 1);
    };
    const auto slot = field(1, "slot");
    const auto base = field(2, "based-on");
    const auto length = field(3, "length");
    const auto checksum = field(4, "sha256");
    if (!slot || !base || !length || !checksum)
        return std::nullopt;

    Record record;
    bool slotOk = false;
    record.slot = slot->toInt(&slotOk);
    if (!slotOk || record.slot < 1 || record.slot > NoteSlots::count)
        return std::nullopt;
    if (*base != nothing && !isSha256(*base))
        return std::nullopt;
    record.base = *base;
    bool lengthOk = false;
    const qsizetype size = length->toLongLong(&lengthOk);
    record.noteBytes = bytes.mid(headerEnd + 2);
    if (!lengthOk || size != record.noteBytes.size() || sha256(record.noteBytes) != *checksum)
        return std::nullopt;
    return record;
}

bool store(const Record &record)
{
    if (NoteFile::readNoteBytes(record.slot) == record.noteBytes) {
        drop(record.slot);
        return true;
    }
    if (!makeFolder())
        return false;
    if (!TextFile::writeAtomically(recordPath(record.slot), encode(record)))
        return false;
    return true;
}

void drop(int slot)
{
    TextFile::remove(recordPath(slot));
}

std::optional<Record> read(int slot)
{
    const std::optional<QByteArray> bytes = TextFile::read(recordPath(slot));
    if (!bytes)
        return std::nullopt;
    std::optional<Record> record = decode(*bytes);
    if (!record || record->slot != slot)
        return std::nullopt;
    return record;
}

bool exists(int slot)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(recordPath(slot)).constData(), &info) == 0;
}

QList<Replayed> replay()
{
    // A record write cut short by a crash may have left its temporary file.
    TextFile::removeLeftovers(QStringLiteral(".pinlets/recovery"));
    QList<Replayed> done;
    // A record that could not go back into its own file waits here for a free slot.
    QList<Record> homeless;
    bool waiting[NoteSlots::count + 1] = {};

    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (!exists(slot))
            continue;
        const std::optional<Record> record = read(slot);
        if (!record) {
            // Not whole: left where it is, never written into a note.
            waiting[slot] = true;
            done.append({slot, Replayed::Outcome::Kept, 0});
            continue;
        }
        // The note file is read once: whether it holds the text already, what it is based on,
        // and whether it holds a note at all.
        const TextFile::ReadResult file = NoteFile::readNote(slot);
        const bool readWhole = file.status == TextFile::ReadStatus::Read;
        // Saved after all, as when the program was ended from inside the toolkit.
        if (readWhole && file.bytes == record->noteBytes) {
            drop(slot);
            done.append({slot, Replayed::Outcome::IntoOwnFile, slot});
            continue;
        }
        const QByteArray fileNow = baseOf(readWhole ? std::optional(file.bytes) : std::nullopt);
        // A file emptied by hand since loses nothing by taking its own note's text back.
        if ((fileNow == record->base || !NoteFile::holdsNote(file))
            && NoteFile::writeNoteBytes(slot, record->noteBytes)) {
            drop(slot);
            done.append({slot, Replayed::Outcome::IntoOwnFile, slot});
            continue;
        }
        if (NoteFile::decodeNoteText(record->noteBytes).isEmpty()) {
            drop(slot);
            done.append({slot, Replayed::Outcome::Discarded, 0});
            continue;
        }
        waiting[slot] = true;
        homeless.append(*record);
    }

    for (const Record &record : homeless) {
        int target = 0;
        for (int slot = 1; slot <= NoteSlots::count && !target; ++slot) {
            if ((!waiting[slot] || slot == record.slot) && !NoteFile::holdsNote(slot)
                && NoteFile::writeNoteBytes(slot, record.noteBytes))
                target = slot;
        }
        if (!target) {
            done.append({record.slot, Replayed::Outcome::Kept, 0});
            continue;
        }
        drop(record.slot);
        waiting[record.slot] = false;
        done.append({record.slot, Replayed::Outcome::IntoFreeSlot, target});
    }
    return done;
}

QString describe(const Replayed &replayed)
{
    const QString own = NoteFile::noteFileName(replayed.slot);
    switch (replayed.outcome) {
    case Replayed::Outcome::IntoOwnFile:
        return {};
    case Replayed::Outcome::IntoFreeSlot:
        return QStringLiteral("Pinlets: the text last typed into Pinlet %1 could not go back into %2 (it was "
                              "changed since, or cannot be written); it is now in %3.")
            .arg(replayed.slot)
            .arg(own, NoteFile::noteFileName(replayed.target));
    case Replayed::Outcome::Discarded:
        return QStringLiteral("Pinlets: Pinlet %1 had been emptied, but %2 was changed since; %2 is kept as it is.")
            .arg(replayed.slot)
            .arg(own);
    case Replayed::Outcome::Kept:
        break;
    }
    return QStringLiteral("Pinlets: the text last typed into Pinlet %1 could not be put into any note file; it is "
                          "kept in %2 for the next start.")
        .arg(replayed.slot)
        .arg(recordPath(replayed.slot));
}

} // namespace RecoveryRecords

/*
 * Builds the header of a recovery record and checks a whole record read back. header() hashes and
 * measures the note bytes; decode() splits the header off, then measures and hashes what follows
 * to compare. Both depend on the same magic, field names and line order, so a change to one needs
 * the same change in the other.
 */
#include "notes/recordformat.h"

#include "io/sha256.h"
#include "notes/notefile.h"
#include "notes/noteslots.h"

#include <QByteArrayView>
#include <QList>

namespace RecordFormat {

namespace {

constexpr QByteArrayView magic("Pinlets recovery record");
const QByteArray nothing = QByteArrayLiteral("nothing");

QByteArray sha256(const QByteArray &bytes)
{
    return Sha256::hex(bytes);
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

QByteArray baseOf(const std::optional<QByteArray> &fileBytes)
{
    if (!fileBytes || NoteFile::holdsEmptyText(*fileBytes))
        return nothing;
    return sha256(*fileBytes);
}

QByteArray header(const Record &record)
{
    QByteArray bytes;
    bytes += magic;
    bytes += "\nslot " + QByteArray::number(record.slot);
    bytes += "\nbased-on " + record.base;
    bytes += "\nlength " + QByteArray::number(record.noteBytes.size());
    bytes += "\nsha256 " + sha256(record.noteBytes);
    bytes += "\n\n";
    return bytes;
}


std::optional<Record> decode(const QByteArray &bytes)
{
    // The first blank line ends the header, as no field holds a line break; later ones belong to
    // the note, which may have blank lines of its own.
    const qsizetype headerEnd = bytes.indexOf("\n\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(headerEnd).split('\n');
    if (lines.size() != 5 || lines[0] != magic)
        return std::nullopt;
    auto field = [&lines](int index, QByteArrayView name) -> std::optional<QByteArray> {
        const QByteArray &line = lines[index];
        // The name must be followed by a space: "slot 3" yields "3", while "slot" or "slots 3"
        // yields nothing.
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
    // Skips the two line breaks and takes everything to the end, so a cut-off note or bytes added
    // after it fail the length check before any hashing.
    record.noteBytes = bytes.mid(headerEnd + 2);
    if (!lengthOk || size != record.noteBytes.size() || sha256(record.noteBytes) != *checksum)
        return std::nullopt;
    return record;
}

} // namespace RecordFormat

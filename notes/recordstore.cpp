#include "notes/recordstore.h"

#include "notes/noteslots.h"
#include "platform/posix/ownstate.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

const QByteArray folderFile = QByteArrayLiteral("folder");

bool isDigits(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name no other file of the folder has: the time, for an order the user can read, and a
// few random letters.
QByteArray uniqueName(const char *prefix, int slot)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray random;
    for (int i = 0; i < 6; ++i)
        random += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return QByteArray(prefix) + "-Note" + QByteArray::number(slot) + '-'
           + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss")).toLatin1() + '-' + random
           + ".rec";
}

// What the "folder" file says of the notes folder whose records these are: its path, for the
// messages, and when it was made, where the file system keeps that.
QByteArray folderNote(const OwnState::FolderIdentity &notes)
{
    return notes.path + '\n' + (notes.born.isEmpty() ? QByteArray() : "born " + notes.born + '\n');
}

struct FolderNote
{
    QByteArray path;
    QByteArray born;
};

std::optional<FolderNote> readFolderNote(const PrivateFolder &records)
{
    const TextFile::ReadResult file = TextFile::readFileAt(records.descriptor(), folderFile, 64 * 1024);
    if (file.status != TextFile::ReadStatus::Read)
        return std::nullopt;
    const QList<QByteArray> lines = file.bytes.split('\n');
    FolderNote note{lines.value(0), {}};
    for (const QByteArray &line : lines) {
        if (line.startsWith("born "))
            note.born = line.mid(5);
    }
    return note;
}

// False only when both birth times are known and differ: the folder the records were kept for
// is gone, and the notes folder of now was given its inode.
bool sameBirth(const FolderNote &known, const OwnState::FolderIdentity &notes)
{
    return known.born.isEmpty() || notes.born.isEmpty() || known.born == notes.born;
}

// The records folder of a notes folder whose device number changed, as btrfs and LVM volumes
// may give after a reboot: the inode is the same, and the folder's "folder" file names the
// same path. It is renamed to the notes folder's name of now, so its records are found again.
void adoptMovedFolder(const PrivateFolder &machine, const OwnState::FolderIdentity &notes)
{
    const QByteArray suffix = '-' + QByteArray::number(notes.inode);
    for (const QByteArray &name : machine.names()) {
        if (!name.endsWith(suffix) || !isDigits(name.chopped(suffix.size())))
            continue;
        const PrivateFolder sibling = machine.child(name);
        if (!sibling.isValid())
            continue;
        const std::optional<FolderNote> known = readFolderNote(sibling);
        if (known && known->path == notes.path && sameBirth(*known, notes)) {
            TextFile::renameAt(machine.descriptor(), name, notes.key());
            return;
        }
    }
}

} // namespace

RecordStore RecordStore::forWorkingFolder()
{
    const OwnState::FolderIdentity notes = OwnState::workingFolder();
    if (!notes.known)
        return RecordStore(PrivateFolder::unavailable(QStringLiteral("the notes folder cannot be looked at")));
    const PrivateFolder machine = OwnState::stateFolder().child(OwnState::machineName());
    if (machine.isValid() && !notes.path.isEmpty() && !machine.names().contains(notes.key()))
        adoptMovedFolder(machine, notes);
    PrivateFolder records = machine.child(notes.key());
    std::optional<FolderNote> known = records.isValid() ? readFolderNote(records) : std::nullopt;
    if (known && !sameBirth(*known, notes)) {
        // Records of a folder that was deleted are not this folder's texts; they are set aside
        // whole, never replayed here nor thrown away.
        const QByteArray aside = notes.key() + "-gone-"
                                 + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")).toLatin1();
        records = PrivateFolder();
        if (TextFile::renameAt(machine.descriptor(), notes.key(), aside)) {
            records = machine.child(notes.key());
            known.reset();
        }
    }
    // The note is written again only when the notes folder was renamed or moved since.
    if (records.isValid() && !notes.path.isEmpty()) {
        const QByteArray said = folderNote(notes);
        if (!known || known->path != notes.path || known->born != notes.born)
            TextFile::writeAtomicallyAt(records.descriptor(), folderFile, said);
    }
    return RecordStore(std::move(records));
}

QString RecordStore::pathOf(const QByteArray &name) const
{
    return path() + u'/' + QFile::decodeName(name);
}

QByteArray RecordStore::liveName(int slot)
{
    return "Note" + QByteArray::number(slot) + ".rec";
}

TextFile::WriteResult RecordStore::store(const RecordFormat::Record &record) const
{
    if (!isValid())
        return {TextFile::WriteFailure::System, EBADF};
    return TextFile::writeAtomicallyAt(descriptor(), liveName(record.slot), RecordFormat::header(record),
                                       record.noteBytes);
}

bool RecordStore::drop(int slot) const
{
    return remove(liveName(slot));
}

RecordStore::ReadRecord RecordStore::read(const QByteArray &name, int slot) const
{
    if (!isValid())
        return {ReadProblem::Missing, {}};
    const TextFile::ReadResult file = TextFile::readFileAt(descriptor(), name, sizeLimit);
    switch (file.status) {
    case TextFile::ReadStatus::Read:
        break;
    case TextFile::ReadStatus::Missing:
        return {ReadProblem::Missing, {}};
    case TextFile::ReadStatus::NotRegularFile:
        return {ReadProblem::NotAFile, {}};
    case TextFile::ReadStatus::TooLarge:
        return {ReadProblem::TooLarge, {}};
    case TextFile::ReadStatus::Unreadable:
        return {ReadProblem::Unreadable, {}};
    }
    const std::optional<RecordFormat::Record> record = RecordFormat::decode(file.bytes);
    if (!record || record->slot != slot)
        return {ReadProblem::Damaged, {}};
    return {ReadProblem::None, *record};
}

QList<RecordStore::Entry> RecordStore::records() const
{
    static const QRegularExpression keptName(QStringLiteral("^kept-Note([1-9]|10)-[A-Za-z0-9-]+\\.rec$"));
    QList<Entry> live;
    QList<Entry> kept;
    if (!isValid())
        return live;
    const QList<QByteArray> names = m_folder.names();
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (names.contains(liveName(slot)))
            live.append({liveName(slot), Kind::Live, slot});
    }
    for (const QByteArray &name : names) {
        const QRegularExpressionMatch match = keptName.match(QString::fromLatin1(name));
        if (match.hasMatch())
            kept.append({name, Kind::Kept, match.captured(1).toInt()});
    }
    // The time in a kept name sorts the oldest first.
    std::sort(kept.begin(), kept.end(), [](const Entry &a, const Entry &b) {
        return a.name.mid(a.name.indexOf('-', 5)) < b.name.mid(b.name.indexOf('-', 5));
    });
    return live + kept;
}

std::optional<QByteArray> RecordStore::setAside(const QByteArray &name, Kind kind, int slot) const
{
    if (!isValid() || kind == Kind::Live)
        return std::nullopt;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray aside = uniqueName(kind == Kind::Kept ? "kept" : "unreadable", slot);
        if (TextFile::renameAt(descriptor(), name, aside))
            return aside;
        // Only a name that another file took since is worth a second try.
        if (!m_folder.names().contains(aside))
            return std::nullopt;
    }
    return std::nullopt;
}

bool RecordStore::remove(const QByteArray &name) const
{
    return isValid() && TextFile::removeAt(descriptor(), name);
}

std::optional<QByteArray> RecordStore::add(int slot, const QByteArray &bytes) const
{
    if (!isValid())
        return std::nullopt;
    const QList<QByteArray> names = m_folder.names();
    QByteArray name = liveName(slot);
    for (int attempt = 0; names.contains(name) && attempt < 10; ++attempt)
        name = uniqueName("kept", slot);
    if (names.contains(name) || !TextFile::writeAtomicallyAt(descriptor(), name, bytes))
        return std::nullopt;
    return name;
}

void RecordStore::removeLeftovers() const
{
    static const QRegularExpression leftover(QStringLiteral("^\\..+\\.pinlets-save-[A-Za-z0-9]{6}$"));
    for (const QByteArray &name : m_folder.names()) {
        if (leftover.match(QFile::decodeName(name)).hasMatch())
            TextFile::removeAt(descriptor(), name);
    }
}

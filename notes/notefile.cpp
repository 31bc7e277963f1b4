#include "notes/notefile.h"

#include "io/ansicodepage.h"
#include "io/textfile.h"
#include "io/trash.h"

namespace NoteFile {

namespace {
constexpr QByteArrayView lineEnd("\r\n");

// The file's bytes without the one CR LF that closes them, if they end in one.
QByteArrayView contentOf(QByteArrayView bytes)
{
    return bytes.endsWith(lineEnd) ? bytes.chopped(lineEnd.size()) : bytes;
}
} // namespace

QString noteFileName(int slot)
{
    return QStringLiteral("Note%1.TXT").arg(slot);
}

QByteArray encodeNoteText(const QString &text)
{
    return AnsiCodePage::encode(text, lineEnd);
}

QString decodeNoteText(QByteArrayView bytes)
{
    // A file of the mark alone, or of the mark and CR LF, holds the empty text.
    return AnsiCodePage::decode(contentOf(bytes));
}

bool holdsEmptyText(QByteArrayView bytes)
{
    // Any other byte reads as a character of its own, and the mark before anything more is
    // either UTF-8 with at least one character behind it or a character itself.
    const QByteArrayView content = contentOf(bytes);
    return content.isEmpty() || content == AnsiCodePage::utf8Mark;
}

TextFile::ReadResult readNote(int slot)
{
    return TextFile::readFile(noteFileName(slot));
}

std::optional<QByteArray> readNoteBytes(int slot)
{
    return TextFile::read(noteFileName(slot));
}

QString readNoteFile(int slot)
{
    const auto bytes = readNoteBytes(slot);
    return bytes ? decodeNoteText(*bytes) : QString();
}

bool holdsNote(int slot)
{
    return holdsNote(readNote(slot));
}

bool holdsNote(const TextFile::ReadResult &file)
{
    switch (file.status) {
    case TextFile::ReadStatus::Missing:
        return false;
    case TextFile::ReadStatus::Read:
        return !holdsEmptyText(file.bytes);
    case TextFile::ReadStatus::NotRegularFile:
    case TextFile::ReadStatus::Unreadable:
    case TextFile::ReadStatus::TooLarge:
        break;
    }
    return true;
}

TextFile::WriteResult writeNoteFile(int slot, const QString &text)
{
    return writeNoteBytes(slot, encodeNoteText(text));
}

TextFile::WriteResult writeNoteBytes(int slot, const QByteArray &bytes, const std::function<bool()> &beforeReplacing)
{
    return TextFile::writeAtomically(noteFileName(slot), bytes, beforeReplacing);
}

void deleteNoteFile(int slot)
{
    Trash::moveToTrashDurably(noteFileName(slot));
}

} // namespace NoteFile

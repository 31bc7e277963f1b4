#include "notes/notefile.h"

#include "platform/ansicodepage.h"
#include "platform/textfile.h"

namespace NoteFile {

namespace {
constexpr QByteArrayView lineEnd("\r\n");
}

QString noteFileName(int slot)
{
    return QStringLiteral("Note%1.TXT").arg(slot);
}

QByteArray encodeNoteText(const QString &text)
{
    return AnsiCodePage::encode(text + QLatin1String("\r\n"));
}

QString decodeNoteText(const QByteArray &bytes)
{
    QByteArrayView content(bytes);
    if (content.endsWith(lineEnd))
        content.chop(lineEnd.size());
    // A file of the mark alone, or of the mark and CR LF, holds the empty text.
    return AnsiCodePage::decode(content.toByteArray());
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

bool writeNoteFile(int slot, const QString &text, QString *error)
{
    return writeNoteBytes(slot, encodeNoteText(text), error);
}

bool writeNoteBytes(int slot, const QByteArray &bytes, QString *error)
{
    return TextFile::writeAtomically(noteFileName(slot), bytes, error);
}

void deleteNoteFile(int slot)
{
    TextFile::remove(noteFileName(slot));
}

} // namespace NoteFile

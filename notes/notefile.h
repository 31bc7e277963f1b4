#pragma once

#include "io/textfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The note files "Note1.TXT" to "Note10.TXT": bare names, resolved against the working
// directory at every access. A file holds the note's text and one CR LF; its CR LF line
// breaks are the text's own.
namespace NoteFile {

// "Note1.TXT" to "Note10.TXT", no leading zeros.
QString noteFileName(int slot);

// The file's bytes for a text: the text, then one CR LF.
QByteArray encodeNoteText(const QString &text);
// The text held in a file's bytes: everything but one CR LF at the very end.
QString decodeNoteText(QByteArrayView bytes);
// Whether the bytes hold the empty text, as decodeNoteText would say, read from the few bytes
// at their ends: Restore and the recovery records ask it of every file, of any size.
bool holdsEmptyText(QByteArrayView bytes);

// What the slot's file holds now: its bytes, or why there are none. Only a regular file of
// at most TextFile::sizeLimit bytes is read.
TextFile::ReadResult readNote(int slot);
// The file's bytes, or nothing when it is missing or unreadable.
std::optional<QByteArray> readNoteBytes(int slot);
// The slot's saved text; the empty text when the file is missing or unreadable.
QString readNoteFile(int slot);

// True when the slot's file must be kept from an empty note: it holds a text, or it exists
// and cannot be read (not a regular file, refused, or too large), so what it holds is unknown.
bool holdsNote(int slot);
// The same for a file already read.
bool holdsNote(const TextFile::ReadResult &file);

// Writes the text and its CR LF; true when the file now holds them. A failed write leaves
// the file as it was and says why.
TextFile::WriteResult writeNoteFile(int slot, const QString &text);
// Writes bytes exactly as given, as writeNoteFile would.
TextFile::WriteResult writeNoteBytes(int slot, const QByteArray &bytes,
                                     const std::function<bool()> &beforeReplacing = {});

// Deletes the slot's file by moving it to the desktop's trash, from where the file manager
// brings it back; where its volume has no trash it is removed for good. A missing file, or
// one that cannot be deleted, is left alone.
void deleteNoteFile(int slot);

} // namespace NoteFile

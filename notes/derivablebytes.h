#pragma once

#include <QByteArrayView>
#include <QStringView>

// Whether a note file's bytes can be made again from the text they read as, so that a note
// need not keep both: a large unedited note keeps only its text, two bytes a character, and
// gives back its file's bytes by writing that text again when a save or a comparison needs them.
namespace DerivableBytes {

// Below this size a note keeps its file's bytes as read: a copy of them costs next to nothing,
// and a comparison then never has to write the text again.
inline constexpr qsizetype keptBelow = 64 * 1024;

// True only when NoteFile::encodeNoteText(NoteFile::decodeNoteText(bytes)) gives these very
// bytes back, told from their ends alone: bytes that close with CR LF and do not begin with
// the UTF-8 mark read one Windows-1252 character a byte, and every such character writes back
// as its own byte. False for anything else (UTF-8 behind the mark, a file without its final
// CR LF), whether or not writing it again would happen to match.
bool areDerivable(QByteArrayView bytes);

// True when bytes that areDerivable() are the text written again, as NoteFile::encodeNoteText
// would write it; compared character by character, without writing the text.
bool areTextWritten(QStringView text, QByteArrayView bytes);

} // namespace DerivableBytes

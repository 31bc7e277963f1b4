#pragma once

#include <QByteArray>

#include <optional>

// The bytes of a recovery record, the file that keeps a note's typed text through a crash
// until the note is saved. Pure: nothing here touches a file.
namespace RecordFormat {

struct Record
{
    int slot = 0;
    // What the note file held when the note's text was read (see baseOf).
    QByteArray base;
    // The note's text as its file would hold it.
    QByteArray noteBytes;
};

// Room for the header lines before the note bytes: a record is never longer than the largest
// note plus this.
constexpr qint64 headerRoom = 4096;

// What a note file holds, as far as telling a change apart goes: "nothing" for a missing file
// or one holding the empty text, otherwise the SHA-256 of its bytes in hex.
QByteArray baseOf(const std::optional<QByteArray> &fileBytes);

// A record is a few header lines, a blank line, then the note bytes. The length and the
// checksum in the header let a damaged record be told from a whole one. These are the header
// lines and the blank line; the note bytes follow them unchanged, so a large note is never
// copied to be written.
QByteArray header(const Record &record);
// The record, when the bytes are a whole one of a note slot that exists.
std::optional<Record> decode(const QByteArray &bytes);

} // namespace RecordFormat

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The 8-bit code page of the program's text files: Windows-1252. A text that Windows-1252
// cannot hold is written as UTF-8 behind a byte-order mark instead, and a file that begins
// with that mark and goes on in valid UTF-8 reads as UTF-8, so no character a user types is
// ever lost and every text reads back as it was written.
namespace AnsiCodePage {

// The UTF-8 byte-order mark that stands before a text written as UTF-8.
inline constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF");

// Windows-1252 bytes, or the UTF-8 mark and UTF-8 bytes when Windows-1252 cannot hold the
// text, or when its Windows-1252 bytes would read back as a mark and UTF-8 (a text beginning
// "ï»¿" followed by what happens to be valid UTF-8). An unpaired UTF-16 surrogate has no
// character of its own in UTF-8: it is written as U+FFFD, the replacement character.
// An ASCII tail (a line end) goes behind the text's bytes in either form: the bytes are those
// of the text and the tail encoded as one, without copying the text to join them.
QByteArray encode(QStringView text, QByteArrayView asciiTail = {});

// UTF-8 when the bytes begin with the UTF-8 mark and the rest is valid UTF-8 (a second mark
// stays in the text as U+FEFF), Windows-1252 otherwise: a file behind a mark that is not
// valid UTF-8 reads byte by byte, the mark as "ï»¿", so editing it changes no other byte.
// Every byte has a character: the five bytes Windows-1252 leaves undefined read as U+0081,
// U+008D, U+008F, U+0090 and U+009D, and write back as the same bytes.
QString decode(QByteArrayView bytes);

// The character a Windows-1252 byte reads as, as decode() reads it.
char16_t characterForByte(unsigned char byte);

} // namespace AnsiCodePage

#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of the program's text files: Windows-1252. A text that Windows-1252
// cannot hold is written as UTF-8 behind a byte-order mark instead, and a file that begins
// with that mark reads as UTF-8, so no character a user types is ever lost.
namespace AnsiCodePage {

// True when every character of the text has a Windows-1252 byte.
bool canEncode(const QString &text);

// Windows-1252 bytes, or the UTF-8 mark and UTF-8 bytes when Windows-1252 cannot hold the text.
QByteArray encode(const QString &text);

// UTF-8 when the bytes begin with the UTF-8 mark, Windows-1252 otherwise. Every byte has a
// character: the five bytes Windows-1252 leaves undefined read as U+0081, U+008D, U+008F,
// U+0090 and U+009D, and write back as the same bytes.
QString decode(const QByteArray &bytes);

} // namespace AnsiCodePage

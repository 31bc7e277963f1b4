#pragma once

#include "io/textfile.h"

#include <QByteArray>
#include <QString>

// The colour file "Note12.TXT" beside the note files: one line, the theme code and CR LF.
namespace ColourFile {

QString fileName();

// The code in a colour file's bytes: the text before the first line break, blanks trimmed.
QString decodeColorCode(const QByteArray &bytes);
QByteArray encodeColorCode(const QString &code);

// Only this much of the file is read: its first line is the code, and a code is short.
constexpr qint64 readLimit = 1024 * 1024;

// The stored code; the empty text when the file is missing, empty, unreadable or not a
// regular file.
QString readColorFile();
// Writes the code and CR LF; false, with the reason, when the file could not be written.
TextFile::WriteResult writeColorFile(const QString &code);

} // namespace ColourFile

#pragma once

#include <QByteArray>
#include <QString>

// The colour file "Note12.TXT" beside the note files: one line, the theme code and CR LF.
namespace ColourFile {

QString fileName();

// The code in a colour file's bytes: the text before the first line break, blanks trimmed.
QString decodeColorCode(const QByteArray &bytes);
QByteArray encodeColorCode(const QString &code);

// The stored code; the empty text when the file is missing, empty or unreadable.
QString readColorFile();
// Writes the code and CR LF; false when the file could not be written.
bool writeColorFile(const QString &code);

} // namespace ColourFile

/*
 * Turns a theme code into a one-line file's bytes and back; blanks around the code do not survive
 * the round trip.
 */
#include "colour/colourfile.h"

#include "io/ansicodepage.h"
#include "io/textfile.h"

#include <QRegularExpression>

namespace ColourFile {

QString fileName()
{
    return QStringLiteral("Note12.TXT");
}

QString decodeColorCode(const QByteArray &bytes)
{
    QString line = AnsiCodePage::decode(bytes);
    const qsizetype lineBreak = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    // Text without a break is kept whole; "b \r\nx" becomes "b " here and "b" after the trimming.
    if (lineBreak >= 0)
        line.truncate(lineBreak);
    // Only blanks are trimmed, so a tab or other character stays part of the code.
    qsizetype start = 0;
    qsizetype end = line.size();
    // On a line of blanks alone, start reaches end, so the second loop stops at once and the code
    // is empty.
    while (start < end && line.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && line.at(end - 1) == QLatin1Char(' '))
        --end;
    return line.mid(start, end - start);
}

QByteArray encodeColorCode(const QString &code)
{
    return AnsiCodePage::encode(code + QLatin1String("\r\n"));
}

QString readColorFile()
{
    const auto bytes = TextFile::readPrefix(fileName(), readLimit);
    return bytes ? decodeColorCode(*bytes) : QString();
}

TextFile::WriteResult writeColorFile(const QString &code)
{
    return TextFile::writeAtomically(fileName(), encodeColorCode(code));
}

} // namespace ColourFile

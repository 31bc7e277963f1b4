#include "notes/conflictcopy.h"

#include <QRegularExpression>

namespace ConflictCopy {

int noteOf(const QString &fileName)
{
    // One anchored pattern for each program's naming; the note's own number is group 1.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"(^Note(10|[1-9])\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}\.TXT$)")),
        QRegularExpression(QStringLiteral(R"(^Note(10|[1-9]) \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\)\.TXT$)")),
        // Dropbox numbers a second copy of the same day "(1)", "(2)" inside the brackets.
        QRegularExpression(QStringLiteral(
            R"(^Note(10|[1-9]) \([^()/]+['’]s conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\)\.TXT$)")),
    };
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(fileName);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return 0;
}

} // namespace ConflictCopy

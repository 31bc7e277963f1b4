#pragma once

#include <QString>
#include <QStringView>

// The program's texts break their lines with CR LF, as their files do; the widgets that show
// them and the printed page break at a plain line feed.
namespace LineBreaks {

// The text with each CR LF pair and each lone CR turned into one line feed; a lone line feed
// and every other character stay as they are.
QString toLineFeeds(QStringView text);
QString toLineFeeds(const QString &text);

// The first place at or after `at` (at most the text's end) where the text can be cut in two
// and each part handled alone without changing what the whole is: never between a CR and the
// LF after it, which together are one line break, nor between the two halves of a character
// beyond U+FFFF. A text area that takes a long text in parts takes the same lines so.
qsizetype cutAtOrAfter(QStringView text, qsizetype at);

} // namespace LineBreaks

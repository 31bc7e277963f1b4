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

} // namespace LineBreaks

#include "io/linebreaks.h"

namespace LineBreaks {

// One pass, where two replace() calls would move the rest of a long text again for every
// thousand breaks: the lines between the CRs are copied whole, found by Qt's vector search.
QString toLineFeeds(QStringView text)
{
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0)
        return text.toString();
    QString shown;
    shown.reserve(text.size());
    qsizetype from = 0;
    for (; cr >= 0; cr = text.indexOf(u'\r', from)) {
        shown.append(text.sliced(from, cr - from));
        shown.append(u'\n');
        from = cr + 1;
        if (from < text.size() && text.at(from) == u'\n')
            ++from;
    }
    shown.append(text.sliced(from));
    return shown;
}

QString toLineFeeds(const QString &text)
{
    // A text without a CR is its own line-feed form: shared, not copied.
    return text.contains(u'\r') ? toLineFeeds(QStringView(text)) : text;
}

} // namespace LineBreaks

#include "io/linebreaks.h"

#include <algorithm>

namespace LineBreaks {

// One pass, where two replace() calls would move the rest of a long text again for every
// thousand breaks.
QString toLineFeeds(QStringView text)
{
    QString shown(text.size(), Qt::Uninitialized);
    QChar *out = shown.data();
    const QChar *in = text.constData();
    const QChar *end = in + text.size();
    while (in != end) {
        const QChar c = *in++;
        if (c == u'\r') {
            *out++ = u'\n';
            if (in != end && *in == u'\n')
                ++in;
        } else {
            *out++ = c;
        }
    }
    shown.truncate(out - shown.constData());
    return shown;
}

qsizetype cutAtOrAfter(QStringView text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    if (at > 0 && at < text.size()) {
        const QChar before = text.at(at - 1);
        const QChar after = text.at(at);
        if ((before == u'\r' && after == u'\n') || (before.isHighSurrogate() && after.isLowSurrogate()))
            ++at;
    }
    return at;
}

} // namespace LineBreaks

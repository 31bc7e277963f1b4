#include "io/linebreaks.h"

namespace LineBreaks {

// One pass, where two replace() calls would move the rest of a long text again for every
// thousand breaks.
QString toLineFeeds(const QString &text)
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

} // namespace LineBreaks

#include "platform/pictures.h"

#include <QPixmapCache>

namespace Pictures {

namespace {
// Every note window shows the pin: the picture is read from the program once and shared.
QPixmap cached(const QString &path)
{
    QPixmap picture;
    if (!QPixmapCache::find(path, &picture)) {
        picture.load(path);
        QPixmapCache::insert(path, picture);
    }
    return picture;
}
} // namespace

QPixmap notePad()
{
    return cached(QStringLiteral(":/pictures/notepad.xpm"));
}

QPixmap pushPin()
{
    return cached(QStringLiteral(":/pictures/pushpin.xpm"));
}

QIcon programIcon()
{
    return QIcon(notePad());
}

} // namespace Pictures

/*
 * Supplies the built-in pictures through Qt's pixmap cache, and builds the window icon and the pin
 * label from them.
 */
#include "platform/pictures.h"

#include "platform/twips.h"

#include <QLabel>
#include <QPixmapCache>

namespace Pictures {

namespace {
// Every note window shows the pin: the picture is read from the program once and shared.
QPixmap cached(const QString &path)
{
    QPixmap picture;
    // The cache may drop a picture when it is full; the next call then misses and loads it again.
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

QLabel *addPushPin(QWidget *window, int left)
{
    constexpr int top = 0, size = 480;
    // The window owns the label and deletes it. Added to a window already visible, it stays hidden
    // until shown.
    auto *pin = new QLabel(window);
    pin->setObjectName(QStringLiteral("Image1"));
    pin->setPixmap(pushPin());
    pin->setAccessibleName(QStringLiteral("Push pin"));
    pin->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pin->setGeometry(Twips::toScreenRect(left, top, size, size));
    return pin;
}

} // namespace Pictures

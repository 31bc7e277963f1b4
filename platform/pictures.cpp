#include "platform/pictures.h"

namespace Pictures {

QPixmap notePad()
{
    return QPixmap(QStringLiteral(":/pictures/notepad.xpm"));
}

QPixmap pushPin()
{
    return QPixmap(QStringLiteral(":/pictures/pushpin.xpm"));
}

QIcon programIcon()
{
    return QIcon(notePad());
}

} // namespace Pictures

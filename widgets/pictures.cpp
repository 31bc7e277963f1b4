#include "widgets/pictures.h"

#include "widgets/picturelabel.h"
#include "widgets/twips.h"
#include "widgets/windowiconengine.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmapCache>

namespace Pictures {

namespace {

// Every note window shows the pin: each picture is read from the program once and shared.
QPixmap cached(const QString &path)
{
    QPixmap picture;
    if (!QPixmapCache::find(path, &picture)) {
        // PNG and XPM are read by Qt itself: named, never guessed, the format asks no image
        // plugin, where guessing loads every plugin installed (and the libraries behind them).
        QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        picture = QPixmap::fromImage(reader.read());
        QPixmapCache::insert(path, picture);
    }
    return picture;
}

QString iconPath(int size)
{
    return QStringLiteral(":/pictures/icons/%1x%1/org.pinlets.Pinlets.png").arg(size);
}

// The note pad at the sizes a window list shows, the largest first drawn from; the 32-pixel one
// is the original picture, read from the same source as every window's.
constexpr int windowListSizes[] = {16, 24, 32, 48, 64};
constexpr int largerSizes[] = {128, 256};

void addRenderings(QIcon &renderings, const auto &sizes)
{
    for (const int size : sizes) {
        if (size == 32)
            renderings.addPixmap(notePad(1.0));
        else
            renderings.addPixmap(cached(iconPath(size)));
    }
}

QIcon windowListRenderings()
{
    QIcon renderings;
    addRenderings(renderings, windowListSizes);
    return renderings;
}

// The note pad at every size it is drawn at.
QIcon notePadRenderings()
{
    QIcon renderings = windowListRenderings();
    addRenderings(renderings, largerSizes);
    return renderings;
}

QIcon pushPinRenderings()
{
    QIcon renderings(pushPin(1.0));
    renderings.addPixmap(cached(QStringLiteral(":/pictures/pushpin-64.png")));
    renderings.addPixmap(cached(QStringLiteral(":/pictures/pushpin-128.png")));
    return renderings;
}

} // namespace

// Above ratio 1 the icon hands out the rendering with exactly the pixels the ratio asks for, or
// the next larger one scaled down to them.
QPixmap notePad(qreal ratio)
{
    if (ratio <= 1.0)
        return cached(QStringLiteral(":/pictures/notepad.xpm"));
    return notePadRenderings().pixmap(QSize(32, 32), ratio);
}

QPixmap notePad()
{
    return notePad(qGuiApp->devicePixelRatio());
}

QPixmap pushPin(qreal ratio)
{
    if (ratio <= 1.0)
        return cached(QStringLiteral(":/pictures/pushpin.xpm"));
    return pushPinRenderings().pixmap(QSize(32, 32), ratio);
}

QPixmap pushPin()
{
    return pushPin(qGuiApp->devicePixelRatio());
}

QIcon programIcon()
{
    QList<QSize> offered;
    for (const int size : windowListSizes)
        offered.append(QSize(size, size));
    // The two largest renderings are more pixels than all the others together, and a window
    // list at ratio 1 asks for neither: they are read when a larger size is first drawn.
    return QIcon(new WindowIconEngine(windowListRenderings(), &notePadRenderings, offered));
}

QLabel *addPushPin(QWidget *window, int left)
{
    constexpr int top = 0, size = 480;
    auto *pin = new PictureLabel(qOverload<qreal>(&pushPin), window);
    pin->setObjectName(QStringLiteral("Image1"));
    pin->setAccessibleName(QStringLiteral("Push pin"));
    pin->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pin->setGeometry(Twips::toScreenRect(left, top, size, size));
    return pin;
}

} // namespace Pictures

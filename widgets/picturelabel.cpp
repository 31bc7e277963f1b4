#include "widgets/picturelabel.h"

#include <QEvent>

PictureLabel::PictureLabel(Picture picture, QWidget *parent) : QLabel(parent), m_picture(picture)
{
    pickForScreen();
}

bool PictureLabel::event(QEvent *event)
{
    // Before its window exists a widget has the primary screen's ratio; once the window is
    // up, or has gone to another screen, it has its own screen's.
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
        pickForScreen();
    return QLabel::event(event);
}

void PictureLabel::pickForScreen()
{
    const qreal ratio = devicePixelRatio();
    if (pixmap().isNull() || !qFuzzyCompare(pixmap().devicePixelRatio(), ratio))
        setPixmap(m_picture(ratio));
}

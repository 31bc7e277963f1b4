#include "platform/widgetcolours.h"

#include <QWidget>

namespace WidgetColours {

void set(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setBackground(QWidget *widget, const QColor &colour)
{
    set(widget, QPalette::Window, colour);
    widget->setAutoFillBackground(true);
}

} // namespace WidgetColours

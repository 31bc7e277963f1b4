/*
 * Changes a widget's colours by copying its palette, altering the roles concerned and setting the
 * copy back, so the other roles keep their values. The background setters fix the matching text
 * colour too, because the platform's text colour was chosen for another background.
 */
#include "platform/widgetcolours.h"

#include <QApplication>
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
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, designText);
    widget->setPalette(palette);
    // Without this a plain child widget does not fill itself, and its parent's background shows
    // through.
    widget->setAutoFillBackground(true);
}

void setTextBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    // Text entry widgets fill their area with Base, not Window.
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Text, designText);
    widget->setPalette(palette);
}

void setButtonFace(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Button, colour);
    palette.setColor(QPalette::ButtonText, designText);
    widget->setPalette(palette);
}

void usePlatformColours(QWidget *widget)
{
    // Every role is set on the widget itself, so none of them is inherited from its window.
    const QPalette platform = QApplication::palette(widget);
    // Starts empty because a palette records which brushes were set on it: setBrush() marks each
    // one as the widget's own, while roles left unmarked would still follow the parent.
    QPalette own;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            own.setBrush(g, r, platform.brush(g, r));
        }
    }
    widget->setPalette(own);
}

} // namespace WidgetColours

#include "widgets/widgetcolours.h"

#include <QApplication>
#include <QWidget>

namespace WidgetColours {

void set(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

namespace {
// A colour the program sets behind text always comes with the design's dark text on it, so a
// dark desktop palette never puts light text on the pale pad.
void setBehindText(QWidget *widget, QPalette::ColorRole back, QPalette::ColorRole text, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(back, colour);
    palette.setColor(text, designText);
    widget->setPalette(palette);
}
} // namespace

void setBackground(QWidget *widget, const QColor &colour)
{
    setBehindText(widget, QPalette::Window, QPalette::WindowText, colour);
    widget->setAutoFillBackground(true);
}

void setTextBackground(QWidget *widget, const QColor &colour)
{
    setBehindText(widget, QPalette::Base, QPalette::Text, colour);
}

void setButtonFace(QWidget *widget, const QColor &colour)
{
    setBehindText(widget, QPalette::Button, QPalette::ButtonText, colour);
}

void usePlatformColours(QWidget *widget)
{
    // Every role is set on the widget itself, so none of them is inherited from its window.
    const QPalette platform = QApplication::palette(widget);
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

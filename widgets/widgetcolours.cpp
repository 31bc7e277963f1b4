#include "widgets/widgetcolours.h"

#include <QApplication>
#include <QList>
#include <QWidget>

#include <algorithm>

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

QPalette sharedPalette(const QPalette &palette)
{
    // A handful of colour sets is ever drawn: the platform's, the pad's, the five themes', the
    // chooser's, under a desktop scheme or two. Should a long run of scheme changes bring more,
    // the set drawn longest ago makes way; its buttons are then drawn afresh once.
    constexpr qsizetype kept = 32;
    static QList<QPalette> known;
    // Two palettes are equal when every brush of every colour group is.
    const auto found = std::find(known.cbegin(), known.cend(), palette);
    QPalette shared;
    if (found != known.cend()) {
        shared = *found;
    } else {
        if (known.size() >= kept)
            known.removeFirst();
        known.append(palette);
        shared = palette;
    }
    // The colour group is the copy's own: setting it keeps the object, and so the style's key.
    shared.setCurrentColorGroup(palette.currentColorGroup());
    return shared;
}

} // namespace WidgetColours

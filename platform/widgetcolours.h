#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Colours of a widget, set one at a time; the rest stays as the platform gives it.
namespace WidgetColours {

void set(QWidget *widget, QPalette::ColorRole role, const QColor &colour);

// The widget paints its own background in the colour.
void setBackground(QWidget *widget, const QColor &colour);

} // namespace WidgetColours

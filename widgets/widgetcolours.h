#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Colours of a widget, set one at a time; the rest stays as the platform gives it. Wherever the
// program sets a background it sets the text on it too: a dark desktop scheme must not put its
// light text on the program's pale pads.
namespace WidgetColours {

// The dark text, caption and frame colour of every surface the program colours.
inline constexpr QColor designText{0, 0, 0};

// The pale yellow pad: the note windows and their text, the control window's inner area, the
// About window and note 1's Delete button.
inline constexpr QColor padColour{255, 255, 192};

void set(QWidget *widget, QPalette::ColorRole role, const QColor &colour);

// The widget paints its own background in the colour, with the design's text on it.
void setBackground(QWidget *widget, const QColor &colour);

// The background of a text area (its base), with the design's text on it.
void setTextBackground(QWidget *widget, const QColor &colour);

// A button's face, with the design's caption on it.
void setButtonFace(QWidget *widget, const QColor &colour);

// The widget takes the platform's own colours for its kind of widget, whatever its window sets.
void usePlatformColours(QWidget *widget);

// The one palette object the program draws with for these colours, in the palette's colour
// group. A style that keeps what it drew (Fusion keeps each push button's face) files it under
// the palette object, and every widget's own palette is an object of its own, new with each
// window; drawn with this one, each new note's button finds the image drawn for the last.
QPalette sharedPalette(const QPalette &palette);

} // namespace WidgetColours

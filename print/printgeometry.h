#pragma once

#include <QRect>
#include <QRectF>

// The one printed page, laid out in twips (1440 to the inch) from the top left corner of the
// print window's inner area. The notes run down the columns, 1 to 3, 4 to 6 and 7 to 9, with note 10
// alone at the top of a fourth column, under a title line.
namespace PrintGeometry {

inline constexpr int boxWidth = 2295, boxHeight = 2055;

// The print window's inner area when it is not maximised, on the screen.
inline constexpr int windowLeft = 525, windowTop = 615;
inline constexpr int windowWidth = 10530, windowHeight = 7830;

inline constexpr int titleLeft = 3120, titleTop = 0, titleWidth = 4695, titleHeight = 495;
inline constexpr char titleText[] = "Pinlets  by Kestrow Software ";
inline constexpr char titleFamily[] = "Ribbon131 Bd BT";
inline constexpr int titlePointSize = 18;

// A text box draws a one-pixel border (15 twips on a 96 DPI screen) and keeps its text three
// pixels inside it; the printed boxes keep the same proportions on paper.
inline constexpr int borderWidth = 15, textInset = 45;

// Box 1 to 10, border included.
QRect box(int number);
// Where box 1 to 10 places its text: inside the border and the inset.
QRect textArea(int number);
QRect title();
QRect windowArea();

// A rectangle in twips as device units at the given resolution, unrounded, so that the page
// keeps its proportions at any resolution.
QRectF toDevice(const QRect &twips, double dpiX, double dpiY);

} // namespace PrintGeometry

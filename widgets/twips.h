#pragma once

#include <QRect>

// Lengths in the program's designs are in twips, 1440 to the inch. The screen's logical DPI
// turns them into device-independent pixels: 15 twips a pixel at 96 DPI.
namespace Twips {

inline constexpr int perInch = 1440;

// Pixels for a length in twips, rounded to the nearest pixel.
int toPixels(double twips, double dpi);
double fromPixels(double pixels, double dpi);

// The primary screen's logical DPI, or 96 while there is no screen.
double screenDpiX();
double screenDpiY();

// A rectangle given in twips, in pixels at the primary screen's DPI.
QRect toScreenRect(int left, int top, int width, int height);

// Where a window goes so that it sits in the middle of the screen: the difference of the two
// lengths is rounded to a whole twip (a half goes to the even neighbour), then halved in whole
// numbers, dropping the remainder towards zero. 935.4 and 935 both give 467, -5 gives -2.
int centredPosition(double screenTwips, double outerTwips);

} // namespace Twips

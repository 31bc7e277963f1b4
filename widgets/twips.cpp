#include "widgets/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Twips {

int toPixels(double twips, double dpi)
{
    return static_cast<int>(std::lround(twips * dpi / perInch));
}

double fromPixels(double pixels, double dpi)
{
    return pixels * perInch / dpi;
}

double screenDpiX()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double screenDpiY()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QRect toScreenRect(int left, int top, int width, int height)
{
    const double dx = screenDpiX();
    const double dy = screenDpiY();
    return QRect(toPixels(left, dx), toPixels(top, dy), toPixels(width, dx), toPixels(height, dy));
}

int centredPosition(double screenTwips, double outerTwips)
{
    // std::nearbyint rounds half to even in the default rounding mode; the integer division
    // then truncates towards zero, so a negative difference stays symmetric.
    const auto difference = static_cast<long long>(std::nearbyint(screenTwips - outerTwips));
    return static_cast<int>(difference / 2);
}

} // namespace Twips

/*
 * Keeps the page's fixed measures in twips and scales them to device units. Box corners come from
 * a table indexed by the box number less one.
 */
#include "print/printgeometry.h"

#include "notes/noteslots.h"
#include "widgets/twips.h"

#include <QPoint>

#include <array>

namespace PrintGeometry {

namespace {
// Top left corners of the boxes. Box 7 stands 120 twips left of boxes 8 and 9 below it.
constexpr std::array<QPoint, NoteSlots::count> boxCorners{{
    {360, 480},
    {360, 3120},
    {360, 5760},
    {3000, 480},
    {3000, 3120},
    {3000, 5760},
    {5520, 480},
    {5640, 3120},
    {5640, 5760},
    {8040, 480},
}};
} // namespace

QRect box(int number)
{
    Q_ASSERT(number >= 1 && number <= NoteSlots::count);
    return QRect(boxCorners[static_cast<std::size_t>(number - 1)], QSize(boxWidth, boxHeight));
}

QRect textArea(int number)
{
    // The margin is 15 + 45 = 60 twips on each side, so box 1's text starts at (420, 540) and has
    // 2175 by 1935 twips.
    const int margin = borderWidth + textInset;
    return box(number).adjusted(margin, margin, -margin, -margin);
}

QRect title()
{
    return QRect(titleLeft, titleTop, titleWidth, titleHeight);
}

QRect windowArea()
{
    return QRect(0, 0, windowWidth, windowHeight);
}

QRectF toDevice(const QRect &twips, double dpiX, double dpiY)
{
    // At 600 DPI a box 2295 twips wide becomes 2295 * 600 / 1440 = 956.25 units.
    const double sx = dpiX / Twips::perInch;
    const double sy = dpiY / Twips::perInch;
    return QRectF(twips.x() * sx, twips.y() * sy, twips.width() * sx, twips.height() * sy);
}

} // namespace PrintGeometry

#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>

#include <array>

// Where the printed page puts things, in twips (1/1440 inch) from the page's top left: ten
// boxes of 2295 by 2055 down the columns, box 7 standing 120 twips left of boxes 8 and 9, the
// text 60 twips inside each box's edge, a border 15 twips wide, the title across the top.
namespace PrintedPage {

inline QRect box(int number)
{
    static constexpr std::array<QPoint, 10> topLeft = {{{360, 480}, {360, 3120}, {360, 5760},
                                                         {3000, 480}, {3000, 3120}, {3000, 5760},
                                                         {5520, 480}, {5640, 3120}, {5640, 5760},
                                                         {8040, 480}}};
    return QRect(topLeft.at(number - 1), QSize(2295, 2055));
}

inline QRect textArea(int number)
{
    return box(number).adjusted(60, 60, -60, -60);
}

inline QRect title()
{
    return QRect(3120, 0, 4695, 495);
}

inline constexpr int borderWidth = 15;

// A twip is 1/1440 inch on any device.
inline QRectF onDevice(const QRect &twips, double dpiX, double dpiY)
{
    return QRectF(twips.x() * dpiX / 1440, twips.y() * dpiY / 1440, twips.width() * dpiX / 1440,
                  twips.height() * dpiY / 1440);
}

} // namespace PrintedPage

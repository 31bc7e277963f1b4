#pragma once

#include "print/printgeometry.h"

#include <QFont>
#include <QStringList>

#include <array>

class PrintLayout;
class QPainter;

// Composes the printed page straight for the printer, at its own resolution, from the print
// layout's texts and the twips of the page: the title and the ten boxes at their real size on
// paper, the way the layout would look on a screen of the printer's resolution.
namespace PrintPage {

// The lines of a box's text as the box breaks them: at CR LF, and at a lone CR or LF.
QStringList paragraphs(const QString &text);

// What the page shows, taken from the layout at the moment of a Print: a value of its own, so
// the page can be drawn on another thread while the notes go on changing.
struct Content
{
    std::array<QString, PrintGeometry::boxCount> boxTexts;
    QFont boxFont;
    QString titleText;
    QFont titleFont;
};

// Takes the page from the layout; on the window thread, where the layout lives.
Content capture(const PrintLayout &layout);

// Draws the page with its top left corner at the painter's origin; dpiX and dpiY say how many
// device units make an inch. Each box wraps its text at its width and prints only the lines
// that fit above its lower edge.
void paint(QPainter &painter, const Content &content, double dpiX, double dpiY);
void paint(QPainter &painter, const PrintLayout &layout, double dpiX, double dpiY);

} // namespace PrintPage

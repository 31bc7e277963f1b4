#pragma once

#include "notes/noteslots.h"

#include <QFont>
#include <QStringList>

#include <array>

class PrintWindow;
class QPainter;

// Draws the printed page straight for the printer, at its own resolution, from the print
// window's texts and the twips of the page: the title and the ten boxes at their real size on
// paper, the way the print window would look on a screen of the printer's resolution.
namespace PageDrawing {

// The lines of a box's text as the box breaks them: at CR LF, and at a lone CR or LF.
QStringList paragraphs(const QString &text);

// What the page shows, taken from the print window at the moment of a Print: a value of its
// own, so the page can be drawn on another thread while the notes go on changing.
struct Content
{
    std::array<QString, NoteSlots::count> boxTexts;
    QFont boxFont;
    QString titleText;
    QFont titleFont;
};

// Takes the page from the print window; on the window thread, where that window lives.
Content capture(const PrintWindow &window);

// Draws the page with its top left corner at the painter's origin; dpiX and dpiY say how many
// device units make an inch. Each box wraps its text at its width and prints only the lines
// that fit above its lower edge.
void paint(QPainter &painter, const Content &content, double dpiX, double dpiY);
void paint(QPainter &painter, const PrintWindow &window, double dpiX, double dpiY);

} // namespace PageDrawing

#pragma once

#include <QString>

#include <functional>

class QPainter;

// Prints one page on the desktop's default printer, off the window thread: a print system that
// is slow or does not answer at all holds up only the pages, never the windows, the menus or
// the saving of notes. Nothing here touches the print system until a page is printed, so it
// never delays start-up either. The page itself is printed by PlatformServices.
namespace PagePrinter {

// Draws the page in device units from the top left corner of the printable area; dpiX and
// dpiY say how many units make an inch. It runs on the print thread, so it must hold
// everything it draws: the window thread may have changed the notes by then.
using PaintPage = std::function<void(QPainter &painter, double dpiX, double dpiY)>;

// Hands the page over as one job named jobName and returns at once. Pages go out one at a time
// in the order they were handed over. Whether a page printed is not reported: with no default
// printer, or a job that could not be made, the page is dropped. The program never waits for
// the print thread, not even when it ends.
void printPage(const QString &jobName, const PaintPage &paint);

} // namespace PagePrinter

#pragma once

#include <QString>

#include <functional>

class QPainter;

// Prints one page on the desktop's default printer. Nothing here touches the print system
// until a page is printed, so a slow or missing print service never delays start-up. Tests
// install a stand-in, so no test ever reaches a printer.
namespace PagePrinter {

// Draws the page in device units from the top left corner of the printable area; dpiX and
// dpiY say how many units make an inch.
using PaintPage = std::function<void(QPainter &painter, double dpiX, double dpiY)>;

class Printer
{
public:
    virtual ~Printer() = default;
    virtual bool printPage(const QString &jobName, const PaintPage &paint) = 0;
};

// Sends the page as one job named jobName. False when there is no default printer or the job
// could not be made; the caller decides whether that is worth saying.
bool printPage(const QString &jobName, const PaintPage &paint);

// Replaces the real printer; nullptr puts it back.
void setPrinter(Printer *printer);

} // namespace PagePrinter

#include "platform/pageprinter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace PagePrinter {

namespace {
Printer *installedPrinter = nullptr;
}

bool printPage(const QString &jobName, const PaintPage &paint)
{
    if (installedPrinter)
        return installedPrinter->printPage(jobName, paint);

    // With no default printer QPrinter would fall back to writing a PDF file of its own.
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull())
        return false;
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setDocName(jobName);
    if (!printer.isValid())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paint(painter, printer.logicalDpiX(), printer.logicalDpiY());
    return painter.end();
}

void setPrinter(Printer *printer)
{
    installedPrinter = printer;
}

} // namespace PagePrinter

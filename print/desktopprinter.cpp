// The desktop's printing, built as the module that the program loads at its first page (see
// platform/printmodule.h): the only code of the program that links Qt's print support.
#include "platform/printmodule.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <type_traits>

extern "C" Q_DECL_EXPORT bool pinletsPrintPage(const QString &jobName, const PagePrinter::PaintPage &paint)
{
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

// The entry has the type the program calls it through.
static_assert(std::is_same_v<decltype(&pinletsPrintPage), PrintModule::PrintPage>);

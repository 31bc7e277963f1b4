#include "platform/pageprinter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRunnable>
#include <QThreadPool>

namespace PagePrinter {

namespace {
Printer *installedPrinter = nullptr;
Runs installedRuns = Runs::OnWindowThread;

bool printOnDefaultPrinter(const QString &jobName, const PaintPage &paint)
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

// One thread takes the jobs in turn. The pool is never deleted: deleting it would wait for a
// job that hangs in the print system, and the program must be able to end all the same.
QThreadPool &printThread()
{
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setObjectName(QStringLiteral("print"));
        return created;
    }();
    return *pool;
}
} // namespace

void printPage(const QString &jobName, const PaintPage &paint)
{
    Printer *const printer = installedPrinter;
    if (printer && installedRuns == Runs::OnWindowThread) {
        printer->printPage(jobName, paint);
        return;
    }
    printThread().start([printer, jobName, paint] {
        if (printer)
            printer->printPage(jobName, paint);
        else
            printOnDefaultPrinter(jobName, paint);
    });
}

void setPrinter(Printer *printer, Runs runs)
{
    installedPrinter = printer;
    installedRuns = runs;
}

} // namespace PagePrinter

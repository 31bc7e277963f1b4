#include "platform/pageprinter.h"

#include "platform/platformservices.h"

#include <QRunnable>
#include <QThreadPool>

namespace PagePrinter {

namespace {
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
    PlatformServices *const services = &PlatformServices::current();
    if (!services->printsOnPrintThread()) {
        services->printPage(jobName, paint);
        return;
    }
    printThread().start([services, jobName, paint] { services->printPage(jobName, paint); });
}

} // namespace PagePrinter

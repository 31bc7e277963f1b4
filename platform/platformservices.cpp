#include "platform/platformservices.h"

#include "widgets/messagedialog.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSystemTrayIcon>

#include <utility>

namespace {

class DesktopServices final : public PlatformServices
{
public:
    Messages::Answer ask(const QString &text) override
    {
        MessageDialog box(MessageDialog::Kind::Question, QString::fromLatin1(Messages::title), text);
        box.exec();
        return box.answer() == QDialogButtonBox::Yes ? Messages::Answer::Yes : Messages::Answer::No;
    }

    void inform(const QString &text) override
    {
        MessageDialog box(MessageDialog::Kind::Information, QString::fromLatin1(Messages::title), text);
        box.exec();
    }

    bool printPage(const QString &jobName, const PagePrinter::PaintPage &paint) override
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

    bool printsOnPrintThread() const override { return true; }

    void endProgram(int status) override { QCoreApplication::exit(status); }

    bool hasNotificationArea() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
};

PlatformServices *&installed()
{
    static DesktopServices desktop;
    static PlatformServices *services = &desktop;
    return services;
}

} // namespace

PlatformServices &PlatformServices::current()
{
    return *installed();
}

PlatformServices::Replacement::Replacement(PlatformServices &services)
    : m_replaced(std::exchange(installed(), &services))
{
}

PlatformServices::Replacement::~Replacement()
{
    installed() = m_replaced;
}

/*
 * Answers requests for message boxes, printing, ending and the notification area with the real
 * desktop, reached through one shared pointer. A Replacement points it at other services for its
 * own lifetime.
 */
#include "platform/platformservices.h"

#include "platform/printmodule.h"
#include "widgets/messagedialog.h"

#include <QCoreApplication>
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
        const PrintModule::PrintPage print = PrintModule::printPage();
        // A print function that tests false is not called, and the page counts as not printed.
        return print && print(jobName, paint);
    }

    bool printsOnPrintThread() const override { return true; }

    void endProgram(int status) override { QCoreApplication::exit(status); }

    bool hasNotificationArea() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
};

// Gives out the pointer itself, by reference, so that Replacement can swap it. Being function
// statics, both objects are made on first use, whatever the order of static initialisation.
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

// Takes no ownership. Replacements nest and must end in reverse order: with A and then B in force,
// ending B brings A back.
PlatformServices::Replacement::Replacement(PlatformServices &services)
    : m_replaced(std::exchange(installed(), &services))
{
}

PlatformServices::Replacement::~Replacement()
{
    installed() = m_replaced;
}

#pragma once

#include "platform/messages.h"
#include "platform/pageprinter.h"

#include <QString>

// What the program takes from the desktop that a person would otherwise have to answer, a
// printer would have to print or that would end the process: the modal message boxes, a page
// on the default printer, the end of the event loop and whether there is a notification area.
// The desktop's own services are in use unless a stand-in has been put in place, so that a
// test never blocks on a dialog, reaches a printer or leaves its event loop, while every
// window stays real.
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    // A Yes/No question and a notice, shown modally; see Messages.
    virtual Messages::Answer ask(const QString &text) = 0;
    virtual void inform(const QString &text) = 0;

    // Prints one page at once, on the thread it is called on; false if it did not print.
    virtual bool printPage(const QString &jobName, const PagePrinter::PaintPage &paint) = 0;
    // Whether pages reach printPage on the print thread, as the desktop's printer takes them,
    // or on the window thread, so that a page is done when the program hands it over. Services
    // are chosen when a page is handed over: those that print on the print thread must outlive
    // the pages handed to them.
    virtual bool printsOnPrintThread() const = 0;

    // Leaves the event loop with the status, after the windows have gone.
    virtual void endProgram(int status) = 0;

    // Whether the desktop has a notification area for the tray icon.
    virtual bool hasNotificationArea() const = 0;

    // The services in use now; they are chosen and replaced on the window thread only.
    static PlatformServices &current();

    // Puts other services in place for its own lifetime, then puts back the ones it replaced.
    class Replacement final
    {
    public:
        explicit Replacement(PlatformServices &services);
        ~Replacement();
        Replacement(const Replacement &) = delete;
        Replacement &operator=(const Replacement &) = delete;

        PlatformServices &replaced() const { return *m_replaced; }

    private:
        PlatformServices *m_replaced;
    };
};

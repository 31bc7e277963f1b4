#pragma once

#include "platform/platformservices.h"

// The base of every stand-in for the desktop's services: it is in place while it lives and
// passes each service it does not script on to the services it replaced, so stand-ins for
// different services can be in place at once.
class StandInServices : public PlatformServices
{
public:
    StandInServices() : m_replacement(*this) { }

    Messages::Answer ask(const QString &text) override { return replaced().ask(text); }
    void inform(const QString &text) override { replaced().inform(text); }
    bool printPage(const QString &jobName, const PagePrinter::PaintPage &paint) override
    {
        return replaced().printPage(jobName, paint);
    }
    bool printsOnPrintThread() const override { return replaced().printsOnPrintThread(); }
    void endProgram(int status) override { replaced().endProgram(status); }
    bool hasNotificationArea() const override { return replaced().hasNotificationArea(); }

protected:
    PlatformServices &replaced() const { return m_replacement.replaced(); }

private:
    PlatformServices::Replacement m_replacement;
};

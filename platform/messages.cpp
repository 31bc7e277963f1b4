/*
 * Passes both calls to whichever services are current at that moment, keeping no state.
 */
#include "platform/messages.h"

#include "platform/platformservices.h"

namespace Messages {

Answer ask(const QString &text)
{
    return PlatformServices::current().ask(text);
}

void inform(const QString &text)
{
    PlatformServices::current().inform(text);
}

} // namespace Messages

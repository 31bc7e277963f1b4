/*
 * Hides the top-level windows first, then leaves the ending itself to the platform services,
 * passing the status on.
 */
#include "platform/posix/programend.h"

#include "platform/platformservices.h"

#include <QApplication>
#include <QWidget>

namespace ProgramEnd {

void end(int status)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    PlatformServices::current().endProgram(status);
}

} // namespace ProgramEnd

/*
 * Hides the top-level windows, then passes the status to one replaceable last step, which is
 * leaving the event loop unless a handler is installed.
 */
#include "platform/programend.h"

#include <QApplication>
#include <QWidget>

namespace ProgramEnd {

namespace {
std::function<void(int)> &handler()
{
    static std::function<void(int)> installed;
    return installed;
}
} // namespace

void end(int status)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    if (handler())
        handler()(status);
    else
        QCoreApplication::exit(status);
}

void setStatusHandler(std::function<void(int)> replacement)
{
    handler() = std::move(replacement);
}

void setHandler(std::function<void()> replacement)
{
    // Wrapped in the lambda, an empty function would look installed to end() and throw
    // std::bad_function_call when run.
    if (!replacement) {
        handler() = {};
        return;
    }
    handler() = [run = std::move(replacement)](int) { run(); };
}

} // namespace ProgramEnd

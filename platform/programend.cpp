#include "platform/programend.h"

#include <QApplication>
#include <QWidget>

namespace ProgramEnd {

namespace {
std::function<void()> &handler()
{
    static std::function<void()> installed;
    return installed;
}
} // namespace

void end()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    if (handler())
        handler()();
    else
        QCoreApplication::exit(0);
}

void setHandler(std::function<void()> replacement)
{
    handler() = std::move(replacement);
}

} // namespace ProgramEnd

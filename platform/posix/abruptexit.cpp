#include "platform/posix/abruptexit.h"

#include <QObject>
#include <QPointer>

#include <cstdlib>
#include <utility>

namespace AbruptExit {

namespace {

struct Pending
{
    QPointer<QObject> context;
    std::function<void()> save;
};

// Never destroyed: it is read at exit, when statics made after the handler was registered
// are already gone.
Pending &pending()
{
    static auto *const held = new Pending;
    return *held;
}

void runPendingSave()
{
    Pending &now = pending();
    if (!now.context)
        return;
    if (auto save = std::exchange(now.save, {}))
        save();
}

} // namespace

void saveOnExit(QObject *context, std::function<void()> save)
{
    static const bool registered = std::atexit(runPendingSave) == 0;
    if (!registered)
        return;
    pending() = {context, std::move(save)};
}

} // namespace AbruptExit

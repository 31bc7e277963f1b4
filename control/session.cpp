#include "control/session.h"

#include "platform/unixsignals.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

#include <memory>
#include <utility>

#include <signal.h>

namespace Session {

namespace {

// Left alone, a quit request closes every window first, and closing the control window asks
// the Exit question, which nobody may be there to answer at the end of a session.
class QuitRequestFilter final : public QObject
{
public:
    QuitRequestFilter(QObject *parent, std::shared_ptr<std::function<void()>> onQuit)
        : QObject(parent), m_onQuit(std::move(onQuit))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        (*m_onQuit)();
        return true;
    }

private:
    std::shared_ptr<std::function<void()>> m_onQuit;
};

} // namespace

void watchForEnd(QObject *context, std::function<void()> onEnd)
{
    auto run = std::make_shared<std::function<void()>>(std::move(onEnd));

    // The ways a desktop, a terminal or a service manager asks a program to stop.
    auto *stopSignals = new UnixSignals({SIGTERM, SIGHUP, SIGINT}, context);
    QObject::connect(stopSignals, &UnixSignals::received, context, [run] { (*run)(); });

    // The session manager ends the program, once the logout is certain, by a quit request.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(new QuitRequestFilter(context, run));
}

void watchForCommitData(QObject *context, std::function<void()> onCommit)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, context,
                         [onCommit = std::move(onCommit)](QSessionManager &) { onCommit(); });
    }
}

} // namespace Session

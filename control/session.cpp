#include "control/session.h"

#include "platform/posix/ownstate.h"
#include "platform/posix/unixsignals.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QSessionManager>
#include <QStringList>

#include <memory>
#include <utility>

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

    auto *stopSignals = UnixSignals::watchStopSignals(context);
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

void restartInWorkingFolder()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // A name that is not text in the locale would reach the restart as some other folder's
    // name; Qt's own restart command then does less harm than a wrong folder would.
    // The working folder's path as the system holds it: Qt hands it over already decoded.
    const QByteArray native = OwnState::workingFolder().path;
    const QString folder = QFile::decodeName(native);
    if (native.isEmpty() || QFile::encodeName(folder) != native)
        return;
    // Qt's XSMP code sends each argument's UTF-8 bytes with the length of its UTF-16 text, so
    // a name beyond ASCII would arrive cut short: the same harm, for the same answer.
    const QString program = QCoreApplication::applicationFilePath();
    const auto arrivesWhole = [](const QString &argument) { return argument.toUtf8().size() == argument.size(); };
    if (!arrivesWhole(folder) || !arrivesWhole(program))
        return;
    // Qt sets its own restart command before each request, so each one sets this one again.
    // -session tells the restarted program's Qt that it takes up this session.
    const auto setRestart = [program, folder](QSessionManager &manager) {
        manager.setRestartCommand({program, QStringLiteral("-f"), folder, QStringLiteral("-session"),
                                   manager.sessionId()});
        manager.setRestartHint(QSessionManager::RestartIfRunning);
    };
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, setRestart);
    QObject::connect(app, &QGuiApplication::saveStateRequest, app, setRestart);
}

} // namespace Session

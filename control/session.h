#pragma once

#include <functional>

class QObject;

// How the program fits into the user's desktop session.
namespace Session {

// Runs onEnd on the event loop when the desktop session ends or the process receives
// SIGTERM, SIGHUP or SIGINT, so that ending without Exit loses nothing. The watch lives as
// long as the context object.
void watchForEnd(QObject *context, std::function<void()> onEnd);

// Runs onCommit when the session manager asks for the user's data before a logout. The
// logout may still be cancelled, so onCommit must neither ask nor end; the end, if it comes,
// arrives through watchForEnd.
void watchForCommitData(QObject *context, std::function<void()> onCommit);

// Has the session manager restart the program on the notes folder it runs in now, named by
// its absolute path: left to itself, a restart happens in the session manager's own working
// folder. Call once, after the application object exists and the notes folder is entered.
void restartInWorkingFolder();

} // namespace Session

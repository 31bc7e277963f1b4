#pragma once

#include <functional>

// Ending the program: every window goes at once and the event loop is left, so no handler of
// any window runs afterwards. Tests replace the final step to stay alive.
namespace ProgramEnd {

// Status 0 is an ordinary end; anything else tells whoever started the program that
// something the user typed could not be saved.
void end(int status = 0);

// Replaces what end() does after hiding the windows; an empty function puts the real one back.
void setHandler(std::function<void()> handler);
// The same, for a handler that wants the exit status.
void setStatusHandler(std::function<void(int)> handler);

} // namespace ProgramEnd

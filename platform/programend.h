#pragma once

#include <functional>

// Ending the program: every window goes at once and the event loop is left, so no handler of
// any window runs afterwards. Tests replace the final step to stay alive.
namespace ProgramEnd {

void end();

// Replaces what end() does after hiding the windows; an empty function puts the real one back.
void setHandler(std::function<void()> handler);

} // namespace ProgramEnd

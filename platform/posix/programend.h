#pragma once

// Ending the program: every window goes at once and the event loop is left, so no handler of
// any window runs afterwards. Leaving the loop is PlatformServices::endProgram.
namespace ProgramEnd {

// Status 0 is an ordinary end; anything else tells whoever started the program that
// something the user typed could not be saved.
void end(int status = 0);

} // namespace ProgramEnd

#pragma once

#include <QString>

// The program's two kinds of message box, both titled "Kestrow Software". They are modal:
// the caller waits for the answer. They are shown through PlatformServices.
namespace Messages {

inline constexpr char title[] = "Kestrow Software";

enum class Answer { Yes, No };

// Yes/No with the question icon, Yes the default. Only Yes or No answers it: Escape and the
// close request are ignored, so no key or close box ever takes an answer for the user.
Answer ask(const QString &text);
// One OK button with the information icon; Escape, Return and the close box dismiss it.
void inform(const QString &text);

} // namespace Messages

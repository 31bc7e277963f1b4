#pragma once

#include <QString>

class QWidget;

// The program's two kinds of message box, both titled "Kestrow Software". They are modal:
// the caller waits for the answer. Tests install a scripted prompter so nothing ever blocks.
namespace Messages {

inline constexpr char title[] = "Kestrow Software";

enum class Answer { Yes, No };

class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual Answer askYesNo(const QString &text) = 0;
    virtual void inform(const QString &text) = 0;
};

// Yes/No with the question icon, Yes the default. Only Yes or No answers it: Escape and the
// close request are ignored, so no key or close box ever takes an answer for the user.
Answer ask(const QString &text);
// One OK button with the information icon; Escape, Return and the close box dismiss it.
void inform(const QString &text);

// Replaces the real message boxes; nullptr puts them back.
void setPrompter(Prompter *prompter);

} // namespace Messages

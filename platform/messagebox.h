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

// Yes/No with the question icon.
Answer ask(const QString &text);
// One OK button with the information icon.
void inform(const QString &text);

// Replaces the real message boxes; nullptr puts them back.
void setPrompter(Prompter *prompter);

} // namespace Messages

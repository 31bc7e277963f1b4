/*
 * Shows a modal dialog and returns once it closes, unless a prompter is installed, which then
 * takes the call instead. The pointer to it is not owned: put nullptr back before the prompter is
 * destroyed.
 */
#include "platform/messagebox.h"

#include "platform/messagedialog.h"

namespace Messages {

namespace {
Prompter *installedPrompter = nullptr;
}

Answer ask(const QString &text)
{
    if (installedPrompter)
        return installedPrompter->askYesNo(text);
    MessageDialog box(MessageDialog::Kind::Question, QString::fromLatin1(title), text);
    box.exec();
    return box.answer() == QDialogButtonBox::Yes ? Answer::Yes : Answer::No;
}

void inform(const QString &text)
{
    if (installedPrompter) {
        installedPrompter->inform(text);
        return;
    }
    MessageDialog box(MessageDialog::Kind::Information, QString::fromLatin1(title), text);
    box.exec();
}

void setPrompter(Prompter *prompter)
{
    installedPrompter = prompter;
}

} // namespace Messages

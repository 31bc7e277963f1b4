#include "platform/messagebox.h"

#include <QMessageBox>

namespace Messages {

namespace {
Prompter *installedPrompter = nullptr;
}

Answer ask(const QString &text)
{
    if (installedPrompter)
        return installedPrompter->askYesNo(text);
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(title), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void inform(const QString &text)
{
    if (installedPrompter) {
        installedPrompter->inform(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(title), text, QMessageBox::Ok);
    box.exec();
}

void setPrompter(Prompter *prompter)
{
    installedPrompter = prompter;
}

} // namespace Messages

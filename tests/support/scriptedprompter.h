#pragma once

#include "standinservices.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>

// Stands in for the message boxes: records every text shown and answers Yes/No questions
// from a queue, so no test ever waits on a dialog. An unexpected question fails loudly.
class ScriptedPrompter final : public StandInServices
{
public:
    void answerNext(Messages::Answer answer) { m_answers.push_back(answer); }

    Messages::Answer ask(const QString &text) override
    {
        questions << text;
        if (m_answers.empty()) {
            unexpected << text;
            return Messages::Answer::No;
        }
        const Messages::Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    void inform(const QString &text) override { notices << text; }

    QStringList questions;
    QStringList notices;
    QStringList unexpected;

private:
    std::deque<Messages::Answer> m_answers;
};

// Records that the program asked to end, and with which status, instead of leaving the
// test's event loop.
class EndRecorder final : public StandInServices
{
public:
    void endProgram(int status) override
    {
        ++ends;
        statuses << status;
    }
    int ends = 0;
    QList<int> statuses;
};

// Runs a test inside a fresh, empty working directory, like a user's notes folder.
class WorkingFolder final
{
public:
    WorkingFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

// Types any text into a widget as key presses; QTest's own helpers take ASCII only.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

#pragma once

#include "tests/support/standinservices.h"

#include <QStringList>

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

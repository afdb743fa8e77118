#pragma once

#include "os/Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

// Answers message boxes and prompts from a script, and records each one.
class ScriptedDialogs final : public os::DialogProvider {
public:
    struct Shown {
        QString kind; // "msgbox" or "prompt"
        QString prompt;
        QString title;
        int style = 0;
    };

    ScriptedDialogs() { os::SetDialogProvider(this); }
    ~ScriptedDialogs() override { os::SetDialogProvider(nullptr); }

    // The answer to the next prompt; a null text (QString()) cancels it.
    void answerNextPrompt(const QString& answer) { m_answers.push_back(answer); }

    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        shown.push_back({ QStringLiteral("msgbox"), prompt, title, style });
        return os::vbOK;
    }

    QString inputBox(const QString& prompt, const QString& title) override
    {
        shown.push_back({ QStringLiteral("prompt"), prompt, title, 0 });
        if (onPrompt)
            onPrompt();
        if (m_answers.empty())
            return {};
        const QString answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<Shown> shown;
    // Runs while a prompt is open, to look at the program at that moment.
    std::function<void()> onPrompt;

private:
    std::deque<QString> m_answers;
};

} // namespace testsupport

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Command files (".cmd") as the program writes them, read by our own small
// interpreter: one command line, a program and its arguments, at most one
// redirect of its standard output. It is no shell: nothing is expanded, no
// second command runs, and a line that asks for more runs nothing at all.
namespace os {

struct Command {
    QString program;
    QStringList arguments;
    QString outputFile; // empty when the output is not redirected
};

// The first line of the file. Blanks separate words; double quotes group
// blanks into a word and are removed; "%%" stands for "%"; one ">" names the
// file that takes the standard output. No command when the line is empty or
// holds what only a shell would act on: a pipe, "&", "<", "^", ">>", a
// second redirect or a redirect of a numbered handle ("2>"); nor when the
// file holds a zero byte anywhere.
std::optional<Command> ParseCommandFile(const QByteArray& content);

// The program a command names: a name holding "/" as it is, otherwise the
// first executable file of that name, matched without regard to letter case
// (the exact spelling first), in the folders in their order. Empty when none.
QString FindCommand(const QString& name, const QStringList& folders);

} // namespace os

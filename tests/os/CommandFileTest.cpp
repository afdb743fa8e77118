/*
 * Tests os::ParseCommandFile and os::FindCommand. The parser must read only a command file's first
 * line as a program, plain words and at most one output redirect, expanding nothing. It must
 * refuse any line with pipes, extra commands, input or numbered redirects, escapes, control
 * characters or zero bytes. The table pairs each input with whether it parses and, if so, the
 * words and output file it yields. FindCommand is checked in a Sandbox: case is ignored, folders
 * are searched in order, an exact spelling wins within a folder, and entries that cannot run are
 * passed over.
 */
#include "os/CommandFile.h"
#include "CaseName.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using testsupport::Sandbox;

namespace {

// One table row: label names the test through CaseName, runs says whether parsing yields a
// command, and words and output are checked only when it does.
struct Line {
    const char* label;
    QByteArray content;
    bool runs;
    QStringList words; // program, then arguments
    QString output;
    friend void PrintTo(const Line& row, std::ostream* out) { *out << row.label; }
};

class CommandLine : public testing::TestWithParam<Line> { };

TEST_P(CommandLine, IsReadAsOneCommandWithoutAShell)
{
    const Line& row = GetParam();
    const auto command = os::ParseCommandFile(row.content);
    ASSERT_EQ(command.has_value(), row.runs);
    if (!command)
        return;
    // Program and arguments are compared as one list, in the layout that words uses.
    EXPECT_EQ(QStringList { command->program } + command->arguments, row.words);
    EXPECT_EQ(command->outputFile, row.output);
}

// %% becomes %, so /t/100%%/W%%%% gives /t/100%/W%%. A digit right before > is refused unless a
// blank or a closing quote comes between them: wins01>o fails while WINSDMP 2 >o and "a2">o parse.
// The explicit QByteArray lengths keep embedded zero bytes that a C string would cut off.
INSTANTIATE_TEST_SUITE_P(CommandFile, CommandLine,
    testing::Values(
        Line { "the dump command", "WINSDMP demo >\"/tmp/w/WINS.TXT\"\r\n\r\n", true, { "WINSDMP", "demo" }, "/tmp/w/WINS.TXT" },
        Line { "without a server", "WINSDMP >\"/tmp/w/WINS.TXT\"\r\n\r\n", true, { "WINSDMP" }, "/tmp/w/WINS.TXT" },
        Line {
            "blanks in the path", "WINSDMP a >\"/tmp/my work/WINS.TXT\"\r\n", true, { "WINSDMP", "a" }, "/tmp/my work/WINS.TXT" },
        Line { "doubled percent", "WINSDMP >\"/t/100%%/W%%%%\"\r\n", true, { "WINSDMP" }, "/t/100%/W%%" },
        Line { "no redirect", "WINSDMP a b\r\n", true, { "WINSDMP", "a", "b" }, QString() },
        Line { "redirect first", ">out WINSDMP a", true, { "WINSDMP", "a" }, "out" },
        Line { "redirect without blank", "WINSDMP>out", true, { "WINSDMP" }, "out" },
        Line { "nothing is expanded", "WINSDMP %PATH% $(id) `id` * ~ ;x >o", true,
            { "WINSDMP", "%PATH%", "$(id)", "`id`", "*", "~", ";x" }, "o" },
        Line { "only the first line runs", "WINSDMP a >o\r\ntouch /tmp/pwned\r\n", true, { "WINSDMP", "a" }, "o" },
        Line { "a carriage return alone ends the line", "WINSDMP a\rtouch x", true, { "WINSDMP", "a" }, QString() },
        Line { "empty file", "", false, {}, QString() }, Line { "empty line", "\r\n\r\n", false, {}, QString() },
        Line { "redirect only", ">\"o\"\r\n", false, {}, QString() },
        Line { "redirect without file", "WINSDMP a >\r\n", false, {}, QString() },
        Line { "second redirect", "WINSDMP >a >b", false, {}, QString() }, Line { "append", "WINSDMP >>a", false, {}, QString() },
        Line { "pipe", "WINSDMP a | touch x", false, {}, QString() },
        Line { "second command", "WINSDMP a & touch x", false, {}, QString() },
        Line { "input redirect", "WINSDMP < x", false, {}, QString() }, Line { "escape", "WINSDMP a^&b", false, {}, QString() },
        Line { "control character", QByteArray("WINSDMP a\x01", 10), false, {}, QString() },
        Line { "zero byte inside quotes", QByteArray("WINSDMP \"a\0b\" >o\r\n", 18), false, {}, QString() },
        Line { "zero byte after the line", QByteArray("WINSDMP a >o\r\n\0", 15), false, {}, QString() },
        Line { "error output redirect", "WINSDMP a 2>o", false, {}, QString() },
        Line { "standard output redirect by number", "WINSDMP a 1>o", false, {}, QString() },
        Line { "digit ending a word before a redirect", "WINSDMP wins01>o", false, {}, QString() },
        Line { "both outputs", "WINSDMP a >o 2>&1", false, {}, QString() },
        Line { "digit as a word before a blank", "WINSDMP 2 >o", true, { "WINSDMP", "2" }, "o" },
        Line { "quoted digit before a redirect", "WINSDMP \"a2\">o", true, { "WINSDMP", "a2" }, "o" },
        Line { "digit after the redirect", "WINSDMP a >2", true, { "WINSDMP", "a" }, "2" }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// Inside quotes, |, &, < and > are plain text, in arguments and in the output path alike.
TEST(CommandFile, QuotedSpecialCharactersAreOrdinary)
{
    const auto command = os::ParseCommandFile("WINSDMP \"a | b & c < d\" >\"x>y\"");
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->arguments, QStringList { QStringLiteral("a | b & c < d") });
    EXPECT_EQ(command->outputFile, QStringLiteral("x>y"));
}

class FindingCommands : public testing::Test {
protected:
    // Writes a script that exits 0; with executable false its permissions drop to owner read and
    // write, so FindCommand has to pass it over.
    QString tool(const QString& relative, bool executable = true)
    {
        const QString path = sandbox.writeScript(relative, "exit 0\n");
        if (!executable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    Sandbox sandbox;
};

TEST_F(FindingCommands, AreMatchedWithoutRegardToCaseInFolderOrder)
{
    const QString first = sandbox.makeFolder(QStringLiteral("first"));
    const QString second = sandbox.makeFolder(QStringLiteral("second"));
    const QString inSecond = tool(QStringLiteral("second/winsdmp"));
    EXPECT_EQ(os::FindCommand(QStringLiteral("WINSDMP"), { first, second }), inSecond);

    // A match in the earlier folder beats the one already found in the later folder, whatever its
    // case.
    const QString inFirst = tool(QStringLiteral("first/WinsDmp"));
    EXPECT_EQ(os::FindCommand(QStringLiteral("WINSDMP"), { first, second }), inFirst);

    // The exact spelling wins over another one in the same folder.
    const QString exact = tool(QStringLiteral("first/WINSDMP"));
    EXPECT_EQ(os::FindCommand(QStringLiteral("WINSDMP"), { first, second }), exact);
}

TEST_F(FindingCommands, SkipsWhatCannotRunAndFindsNothingElse)
{
    const QString first = sandbox.makeFolder(QStringLiteral("first"));
    const QString second = sandbox.makeFolder(QStringLiteral("second"));
    // The first folder holds only a match that cannot run and a folder whose name merely starts
    // with the command, so nothing is found.
    tool(QStringLiteral("first/winsdmp"), false);
    sandbox.makeFolder(QStringLiteral("first/WINSDMP.d"));
    EXPECT_EQ(os::FindCommand(QStringLiteral("WINSDMP"), { first, second }), QString());
    const QString runnable = tool(QStringLiteral("second/winsdmp"));
    // An empty entry in the folder list is skipped without ending the search.
    EXPECT_EQ(os::FindCommand(QStringLiteral("winsdmp"), { first, QString(), second }), runnable);
    // An empty name finds nothing, and a name with an extension does not match the file without
    // it.
    EXPECT_EQ(os::FindCommand(QString(), { second }), QString());
    EXPECT_EQ(os::FindCommand(QStringLiteral("winsdmp.exe"), { second }), QString());
}

} // namespace

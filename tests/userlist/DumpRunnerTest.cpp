/*
 * Checks the dump runner: which server names it accepts, how it trims them and how it builds the
 * command file, and then whole runs inside a sandbox. The Run fixture copies the command
 * interpreter into a sandbox program folder next to a scripted winsdmp. That script logs its
 * arguments, sleeps a second, prints one dump line and touches a mark. The fixture also points the
 * app path and an owner-only work folder there. Each run test stores or prompts for the WINS
 * server setting through ScriptedDialogs, calls RunDump, then inspects the stored setting,
 * winscmd.cmd, the tool's argument log and WINS.TXT.
 */
#include "userlist/DumpRunner.h"
#include "CaseName.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "os/Environment.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::Sandbox;
using testsupport::ScriptedDialogs;

namespace {

// One row of the name table: label names the generated test case, server is the candidate text and
// accepted is the verdict IsAcceptedServerName must give.
struct Name {
    const char* label;
    QString server;
    bool accepted;
    friend void PrintTo(const Name& row, std::ostream* out) { *out << row.label; }
};

class ServerName : public testing::TestWithParam<Name> { };

TEST_P(ServerName, IsAcceptedOnlyWhenPlain)
{
    EXPECT_EQ(userlist::IsAcceptedServerName(GetParam().server), GetParam().accepted);
}

// Accepted rows are empty, dotted addresses, host names with hyphens and stops, underscores after
// the first character, and 255 characters. The limit sits between 255 (accepted) and 256
// (refused). Refused rows cover a hyphen, underscore or stop at the start, blanks and tabs, shell
// signs such as &, |, >, %, ; and $, quotes, slashes and a non-ASCII letter.
INSTANTIATE_TEST_SUITE_P(DumpRunner, ServerName,
    testing::Values(Name { "empty", QString(), true }, Name { "ipv4", QStringLiteral("192.0.2.10"), true },
        Name { "host name", QStringLiteral("wins-01.corp.example"), true }, Name { "underscore", QStringLiteral("A_b9"), true },
        Name { "one letter", QStringLiteral("x"), true }, Name { "255 characters", QString(255, QLatin1Char('a')), true },
        Name { "256 characters", QString(256, QLatin1Char('a')), false },
        Name { "blank inside", QStringLiteral("wins 01"), false }, Name { "leading hyphen", QStringLiteral("-wins"), false },
        Name { "leading underscore", QStringLiteral("_wins"), false }, Name { "leading stop", QStringLiteral(".wins"), false },
        Name { "ampersand", QStringLiteral("a&calc"), false }, Name { "pipe", QStringLiteral("a|b"), false },
        Name { "redirect", QStringLiteral("a>b"), false }, Name { "quote", QStringLiteral("a\"b"), false },
        Name { "percent", QStringLiteral("a%PATH%"), false }, Name { "slash", QStringLiteral("a/b"), false },
        Name { "tab", QStringLiteral("a\tb"), false }, Name { "semicolon", QStringLiteral("a;b"), false },
        Name { "non ascii letter", QStringLiteral("b\u00fcro"), false }, Name { "dollar", QStringLiteral("$(id)"), false }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// Only space characters are trimmed: three spaces become the empty string, while a tab at either
// end survives untouched, as the third check shows.
TEST(DumpRunner, TrimsSpacesOnly)
{
    EXPECT_EQ(userlist::TrimBlanks(QStringLiteral("  wins 1  ")), QStringLiteral("wins 1"));
    EXPECT_EQ(userlist::TrimBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(userlist::TrimBlanks(QStringLiteral("\twins\t")), QStringLiteral("\twins\t"));
}

// The content is WINSDMP, a blank and the server, then > and the quoted dump path, ended by CRLF
// and one more empty CRLF line. An empty server leaves a single blank, giving "WINSDMP >" rather
// than two blanks.
TEST(DumpRunner, CommandFileContentIsOneLineAndAnEmptyLine)
{
    EXPECT_EQ(userlist::CommandFileContent(QStringLiteral("demo"), QStringLiteral("/tmp/my temp/Lorvane/WINS.TXT")),
        QByteArray("WINSDMP demo >\"/tmp/my temp/Lorvane/WINS.TXT\"\r\n\r\n"));
    EXPECT_EQ(userlist::CommandFileContent(QString(), QStringLiteral("/t/Lorvane/WINS.TXT")),
        QByteArray("WINSDMP >\"/t/Lorvane/WINS.TXT\"\r\n\r\n"));
    // Each percent sign in the path is doubled, so /t/50%/%%/ is written as /t/50%%/%%%%/, while
    // percent signs in the server are never reached because the name check refuses them.
    EXPECT_EQ(userlist::CommandFileContent(QStringLiteral("w"), QStringLiteral("/t/50%/%%/WINS.TXT")),
        QByteArray("WINSDMP w >\"/t/50%%/%%%%/WINS.TXT\"\r\n\r\n"));
}

// A dump world: a program folder with our command interpreter and a dump
// tool that takes its time, records its arguments and leaves a mark when done.
class Run : public testing::Test {
protected:
    // Builds the world in order: program folder, interpreter copy, tool script, a reduced PATH,
    // the app path, and finally the work folder, made owner-only with mode 0700.
    Run()
    {
        programFolder = sandbox.makeFolder(QStringLiteral("program"));
        // A copy, not a link: the interpreter looks for the tool in its own folder.
        QFile::copy(QStringLiteral(LORVANE_BIN_DIR "/lorvane-cmd"), programFolder + QStringLiteral("/lorvane-cmd"));
        // The script writes $# and then each argument, each followed by |, to args.log before
        // sleeping. So "1|demo|" means one argument, demo, and "0|" means none. The touch after
        // the one-second sleep marks that the tool ran to its end.
        sandbox.writeScript(QStringLiteral("program/winsdmp"),
            "printf '%s|' \"$#\" \"$@\" > '" + QFile::encodeName(sandbox.path(QStringLiteral("args.log")))
                + "'\n"
                  "sleep 1\necho '1,\"JSMITH\",3,0,3,0,0,0,1,1,64,192.0.2.7,'\n"
                  "touch '"
                + QFile::encodeName(sandbox.path(QStringLiteral("done.mark"))) + "'\n");
        sandbox.setEnv("PATH", "/usr/bin:/bin");
        // Later lookups of the program folder land in the sandbox; the destructor sets it back to
        // LORVANE_BIN_DIR so other tests see the built binaries again.
        os::SetAppPathForTesting(programFolder);
        folder = platform::OpenWorkFolder(sandbox.makeFolder(QStringLiteral("temp/Lorvane")));
        ::chmod(QFile::encodeName(folder.path).constData(), 0700);
    }
    ~Run() override { os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR)); }

    // Writes the setting under the write key while setting() reads it under the read key, so a
    // test sees whatever RunDump itself stored or left.
    void store(const QString& server) const
    {
        platform::WriteRegString(os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, server);
    }
    QString setting() const
    {
        return platform::ReadRegString(os::HKEY_CURRENT_USER, platform::kSettingKey, platform::kWINSServer);
    }
    QString file(const QString& name) const { return folder.path + QLatin1Char('/') + name; }
    QByteArray commandFile() const { return testsupport::readFile(file(QStringLiteral("winscmd.cmd"))); }
    // What the dump tool got: its argument count and arguments; empty when it never ran.
    QByteArray toolArguments() const { return testsupport::readFile(sandbox.path(QStringLiteral("args.log"))); }
    // Counts any dialog that was shown, not only prompts, so an unexpected message also makes it
    // true.
    bool prompted() const { return !dialogs.shown.empty(); }

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    QString programFolder;
    // Some tests reopen this to point elsewhere, and file() and commandFile() follow whatever it
    // holds at the moment they are called.
    platform::WorkFolder folder;
};

// The done.mark check shows RunDump waited through the tool's one-second sleep. WINS.TXT holds
// exactly the line the tool echoed, because the command file redirects its output there.
TEST_F(Run, AStoredServerIsUsedWithoutAPromptAndTheRunEndsWithTheTool)
{
    store(QStringLiteral("demo"));
    EXPECT_TRUE(userlist::RunDump(folder));
    EXPECT_FALSE(prompted());
    EXPECT_EQ(setting(), QStringLiteral("demo"));
    EXPECT_EQ(commandFile(), "WINSDMP demo >\"" + QFile::encodeName(file(QStringLiteral("WINS.TXT"))) + "\"\r\n\r\n");
    // The runner returned only once the slow tool had ended.
    EXPECT_TRUE(QFile::exists(sandbox.path(QStringLiteral("done.mark"))));
    EXPECT_EQ(toolArguments(), QByteArray("1|demo|"));
    EXPECT_EQ(
        testsupport::readFile(file(QStringLiteral("WINS.TXT"))), QByteArray("1,\"JSMITH\",3,0,3,0,0,0,1,1,64,192.0.2.7,\n"));
}

// A fresh sandbox has no setting, so exactly one prompt appears with this fixed text and title;
// the typed answer is stored and then reaches the tool as its single argument.
TEST_F(Run, AnEmptySettingIsAskedForAndTheAnswerStored)
{
    dialogs.answerNextPrompt(QStringLiteral("wins01"));
    EXPECT_TRUE(userlist::RunDump(folder));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("prompt"));
    EXPECT_EQ(dialogs.shown[0].prompt, QStringLiteral("Please specify WINS Server name or IP Address"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Lorvane by Quorvel Software"));
    EXPECT_EQ(setting(), QStringLiteral("wins01"));
    EXPECT_EQ(toolArguments(), QByteArray("1|wins01|"));
}

// An explicitly stored empty string still counts as unset and prompts. With no answer scripted the
// prompt gives empty text, which is written back, so the registry file exists, and the tool runs
// with no server argument.
TEST_F(Run, ACancelledPromptStoresTheEmptyTextAndDumpsWithoutAServer)
{
    store(QString());
    EXPECT_TRUE(userlist::RunDump(folder));
    EXPECT_TRUE(prompted());
    EXPECT_TRUE(QFile::exists(os::RegistryFilePath()));
    EXPECT_EQ(setting(), QString());
    EXPECT_TRUE(commandFile().startsWith("WINSDMP >\""));
    EXPECT_EQ(toolArguments(), QByteArray("0|"));
}

// Three spaces count as a set value, so there is no prompt, yet trimming leaves nothing, so the
// command has no server and the tool gets zero arguments.
TEST_F(Run, BlanksOnlyCountAsSetAndDumpWithoutAServer)
{
    store(QStringLiteral("   "));
    EXPECT_TRUE(userlist::RunDump(folder));
    EXPECT_FALSE(prompted());
    EXPECT_EQ(setting(), QStringLiteral("   "));
    EXPECT_EQ(toolArguments(), QByteArray("0|"));
}

// Trimming touches only the command line; the stored setting keeps its surrounding blanks exactly
// as written.
TEST_F(Run, BlanksAroundANameStayInTheSettingButNotInTheCommand)
{
    store(QStringLiteral("  demo "));
    EXPECT_TRUE(userlist::RunDump(folder));
    EXPECT_EQ(setting(), QStringLiteral("  demo "));
    EXPECT_TRUE(commandFile().startsWith("WINSDMP demo >\""));
    EXPECT_EQ(toolArguments(), QByteArray("1|demo|"));
}

struct RefusedName {
    const char* label;
    QString server;
    friend void PrintTo(const RefusedName& row, std::ostream* out) { *out << row.label; }
};

// Runs each refused name in the full Run world, one test instance per row of the table below.
class Refused : public Run, public testing::WithParamInterface<RefusedName> { };

// First run: the prompted answer is stored even though it is refused, and neither winscmd.cmd nor
// the tool appears. Second run: that stored name is read without a prompt and refused again.
TEST_P(Refused, NameIsStoredButNothingIsWrittenOrStarted)
{
    dialogs.answerNextPrompt(GetParam().server);
    EXPECT_FALSE(userlist::RunDump(folder));
    EXPECT_TRUE(prompted());
    EXPECT_EQ(setting(), GetParam().server);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("winscmd.cmd"))));
    EXPECT_EQ(toolArguments(), QByteArray());
    // A stored refused name is refused as well, without a prompt.
    dialogs.shown.clear();
    EXPECT_FALSE(userlist::RunDump(folder));
    EXPECT_FALSE(prompted());
    EXPECT_EQ(toolArguments(), QByteArray());
}

// Each row breaks the accepted shape in a different way: a blank, a second command after &, a
// leading hyphen, stop or underscore, a quote, or 256 characters.
INSTANTIATE_TEST_SUITE_P(DumpRunner, Refused,
    testing::Values(RefusedName { "blank inside", QStringLiteral("wins 01") },
        RefusedName { "second command", QStringLiteral("demo & touch /tmp/pwned") },
        RefusedName { "option", QStringLiteral("-h") }, RefusedName { "leading stop", QStringLiteral(".hidden") },
        RefusedName { "leading underscore", QStringLiteral("_x") }, RefusedName { "quote", QStringLiteral("a\"b") },
        RefusedName { "too long", QString(256, QLatin1Char('w')) }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// 500 bytes of x are there first; a final size of exactly the line plus four CRLF bytes shows the
// old file was cut to nothing, not overwritten in place.
TEST_F(Run, AnEarlierCommandFileIsReplacedWhole)
{
    testsupport::writeFile(file(QStringLiteral("winscmd.cmd")), QByteArray(500, 'x'));
    store(QStringLiteral("demo"));
    EXPECT_TRUE(userlist::RunDump(folder));
    const QByteArray line = "WINSDMP demo >\"" + QFile::encodeName(file(QStringLiteral("WINS.TXT"))) + "\"";
    EXPECT_EQ(commandFile().size(), line.size() + 4);
    EXPECT_EQ(commandFile(), line + "\r\n\r\n");
}

// A work folder path with blanks and a percent sign still works: the percent is doubled in the
// command file and the tool's output still lands in WINS.TXT.
TEST_F(Run, AWorkFolderWithBlanksAndPercentSignsTakesTheDump)
{
    folder = platform::OpenWorkFolder(sandbox.makeFolder(QStringLiteral("my temp 100%/Lorvane")));
    store(QStringLiteral("demo"));
    EXPECT_TRUE(userlist::RunDump(folder));
    EXPECT_TRUE(commandFile().contains("my temp 100%%/Lorvane/WINS.TXT\"\r\n"));
    EXPECT_TRUE(testsupport::readFile(file(QStringLiteral("WINS.TXT"))).contains("JSMITH"));
}

// A work folder that does not exist is not created, no dialog is shown because a name is already
// stored, and the tool never starts.
TEST_F(Run, AMissingWorkFolderRunsNothing)
{
    store(QStringLiteral("demo"));
    folder = platform::OpenWorkFolder(sandbox.path(QStringLiteral("no such folder/Lorvane")));
    EXPECT_FALSE(userlist::RunDump(folder));
    EXPECT_FALSE(QFile::exists(folder.path));
    EXPECT_EQ(toolArguments(), QByteArray());
    EXPECT_TRUE(dialogs.shown.empty());
}

// A double quote or a line break cannot sit inside the quoted redirect path, so each folder makes
// RunDump fail before any winscmd.cmd is written.
TEST_F(Run, AWorkFolderTheCommandLineCannotQuoteRunsNothing)
{
    store(QStringLiteral("demo"));
    for (const QString& name : { QStringLiteral("a\"b"), QStringLiteral("a\nb") }) {
        folder = platform::OpenWorkFolder(sandbox.makeFolder(name + QStringLiteral("/Lorvane")));
        EXPECT_FALSE(userlist::RunDump(folder));
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("winscmd.cmd"))));
    }
    EXPECT_EQ(toolArguments(), QByteArray());
}

// Clearing usable alone is enough to stop RunDump before it writes any file, even though the
// folder on disk is unchanged.
TEST_F(Run, AFolderThatIsNotOursAloneTakesNoFiles)
{
    store(QStringLiteral("demo"));
    folder.usable = false;
    EXPECT_FALSE(userlist::RunDump(folder));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("winscmd.cmd"))));
    EXPECT_EQ(toolArguments(), QByteArray());
}

// winscmd.cmd is a symbolic link to a file outside the work folder; the run fails without writing
// through it, so the outside file still reads "precious".
TEST_F(Run, ACommandFileThatIsALinkIsNotWrittenThroughAndNothingRuns)
{
    const QString outside = sandbox.writeFile(QStringLiteral("outside.txt"), "precious");
    QFile::link(outside, file(QStringLiteral("winscmd.cmd")));
    store(QStringLiteral("demo"));
    EXPECT_FALSE(userlist::RunDump(folder));
    EXPECT_EQ(testsupport::readFile(outside), QByteArray("precious"));
    EXPECT_EQ(toolArguments(), QByteArray());
}

// With the interpreter gone the command file has already been written, but nothing starts and
// RunDump reports failure.
TEST_F(Run, NoInterpreterMeansNoStart)
{
    QFile::remove(programFolder + QStringLiteral("/lorvane-cmd"));
    store(QStringLiteral("demo"));
    EXPECT_FALSE(userlist::RunDump(folder));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("winscmd.cmd"))));
    EXPECT_EQ(toolArguments(), QByteArray());
}

TEST_F(Run, AnInterpreterGoneBeforeTheWaitStillCountsAsARun)
{
    // Ends at once: the handle for the wait is opened after it has gone, or
    // just before; either way the run is over and has run.
    QFile::remove(programFolder + QStringLiteral("/lorvane-cmd"));
    // A shell script that exits immediately takes the place of the copied interpreter.
    sandbox.writeScript(QStringLiteral("program/lorvane-cmd"), "exit 0\n");
    store(QStringLiteral("demo"));
    EXPECT_TRUE(userlist::RunDump(folder));
}

// The interpreter runs but winsdmp is missing; the redirect still truncates WINS.TXT, so "stale"
// becomes an empty file and RunDump reports success.
TEST_F(Run, ADumpToolThatCannotBeFoundStillEndsTheRunWithAnEmptyDump)
{
    QFile::remove(programFolder + QStringLiteral("/winsdmp"));
    testsupport::writeFile(file(QStringLiteral("WINS.TXT")), "stale");
    store(QStringLiteral("demo"));
    EXPECT_TRUE(userlist::RunDump(folder));
    EXPECT_EQ(testsupport::readFile(file(QStringLiteral("WINS.TXT"))), QByteArray());
}

} // namespace

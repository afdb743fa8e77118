/*
 * Checks os::RunBounded by running small shell scripts written into a sandbox folder. It feeds the
 * given bytes to standard input, collects standard error, passes each argument unchanged, and
 * reports whether the program started, exited normally, and with what code. At the deadline it
 * kills the program and whatever the program started. It also returns once the program exits, even
 * while a background child still holds standard error open.
 */
#include "os/BoundedRun.h"
#include "tests/support/Sandbox.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Real programs, written as small shell scripts into a folder of their own.
class BoundedRunTest : public testing::Test {
protected:
    QString script(const char* name, const QByteArray& body) { return sandbox.writeScript(QString::fromLatin1(name), body); }

    QString folder() const { return sandbox.path(); }

    // True once the process is gone or a zombie: killed, not yet reaped.
    static bool gone(pid_t pid)
    {
        // A process with no /proc entry has already been reaped.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        // The state letter follows the ") " that closes the command name; searching from the last
        // ')' keeps a name containing ')' from shifting the field.
        return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
    }

    // The scripts write the background sleep's pid ($!) into the file; text that is not a number
    // gives 0, which the tests reject.
    static pid_t pidIn(const QString& path) { return static_cast<pid_t>(testsupport::readFile(path).trimmed().toInt()); }

    testsupport::Sandbox sandbox;
};

TEST_F(BoundedRunTest, GivesTheInputAndCollectsStandardError)
{
    const QString program = script("echo-back", "cat >&2\necho ignored\nexit 3\n");
    // The explicit length of 11 keeps the embedded zero byte and the bytes after it; cat echoes
    // them to standard error, and the echo on standard output must not be collected.
    const QByteArray input("Gr\x81\xE1"
                           "e\n\0end",
        11);
    const os::BoundedRunResult run = os::RunBounded(program, {}, input, 60s);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.standardError.toHex(' '), input.toHex(' '));
}

TEST_F(BoundedRunTest, PassesEveryArgumentByteForByte)
{
    // Each argument is printed followed by '|', so the trailing empty argument shows up as the
    // final "||"; shell syntax arrives literally, so no shell interprets the arguments.
    const QString program = script("arguments", "for a in \"$@\"; do printf '%s|' \"$a\" >&2; done\n");
    const std::vector<QByteArray> arguments = { "-N", "two words", "$(id)", "; rm -rf /", "--message=-x",
        "M\x9A"
        "LLER",
        "" };
    const os::BoundedRunResult run = os::RunBounded(program, arguments, {}, 60s);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError,
        QByteArray("-N|two words|$(id)|; rm -rf /|--message=-x|M\x9A"
                   "LLER||"));
}

TEST_F(BoundedRunTest, AMissingProgramDoesNotStart)
{
    const os::BoundedRunResult run = os::RunBounded(folder() + QStringLiteral("/nothing-here"), {}, {}, 60s);
    EXPECT_FALSE(run.started);
}

TEST_F(BoundedRunTest, TellsAnEndBySignal)
{
    // The shell kills itself with a signal, so the run started but did not exit normally, and no
    // deadline passed.
    const os::BoundedRunResult run = os::RunBounded(script("killed", "kill -9 $$\n"), {}, {}, 60s);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.exited);
    EXPECT_FALSE(run.timedOut);
}

TEST_F(BoundedRunTest, KillsWhatItStartedAtTheDeadline)
{
    // The background sleep keeps standard error open: the run must end at
    // the deadline all the same, and take the sleep with it.
    const QString pidFile = folder() + QStringLiteral("/sleeper");
    // wait blocks on a 600-second sleep, so only the 500 ms deadline can end this run.
    const QString program = script("hangs", "sleep 600 &\necho $! > \"$1\"\nwait\n");
    const os::BoundedRunResult run = os::RunBounded(program, { QFile::encodeName(pidFile) }, {}, 500ms);
    EXPECT_TRUE(run.timedOut);
    EXPECT_FALSE(run.exited);
    const pid_t sleeper = pidIn(pidFile);
    ASSERT_GT(sleeper, 0);
    // Killing and reaping may lag behind the return, so the check polls for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(gone(sleeper), 10000);
}

TEST_F(BoundedRunTest, EndsWhenTheProgramEndsThoughSomethingHoldsStandardError)
{
    const QString pidFile = folder() + QStringLiteral("/leftover");
    const QString program = script("leaves", "sleep 600 &\necho $! > \"$1\"\necho bye >&2\nexit 0\n");
    // The background sleep keeps standard error open after the script exits; with a 600-second
    // deadline, the test only finishes promptly if the run ends when the script exits.
    const os::BoundedRunResult run = os::RunBounded(program, { QFile::encodeName(pidFile) }, {}, 600s);
    const pid_t leftover = pidIn(pidFile);
    // The leftover sleep is not part of the run, so the test kills it itself.
    if (leftover > 0)
        ::kill(leftover, SIGKILL);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError, QByteArray("bye\n"));
}

} // namespace

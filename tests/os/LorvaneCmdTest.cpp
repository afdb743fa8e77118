// The command interpreter as the dump runner starts it: a real process on a
// real command file.
#include "CaseName.h"
#include "PidfdDenial.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;

namespace {

class LorvaneCmd : public testing::Test {
protected:
    LorvaneCmd()
    {
        pathFolder = sandbox.makeFolder(QStringLiteral("path"));
        sandbox.setEnv("PATH", QFile::encodeName(pathFolder) + ":/usr/bin:/bin");
        // Records its arguments one a line and what it finds on its input,
        // prints to both outputs, and leaves a mark that it ran.
        sandbox.writeScript(QStringLiteral("path/fakedump"),
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log()
                + "'\n"
                  "printf 'stdin=%s\\n' \"$(cat)\" >> '"
                + log()
                + "'\n"
                  "echo dump-output\necho tool-error >&2\n");
    }

    QByteArray log() const { return QFile::encodeName(sandbox.path(QStringLiteral("args.log"))); }

    // Runs the interpreter on a command file; its exit code.
    int run(const QByteArray& content) { return runFile(sandbox.writeFile(QStringLiteral("work dir/winscmd.cmd"), content)); }

    // Runs the interpreter on a file already in place, under the shell's
    // "ulimit -f" when a limit is given.
    int runFile(const QString& file, const QByteArray& fileSizeLimit = {})
    {
        QProcess process;
        process.setWorkingDirectory(sandbox.path());
        if (launcher)
            process.setChildProcessModifier(launcher);
        if (fileSizeLimit.isEmpty()) {
            process.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane-cmd"), { file });
        } else {
            process.start(QStringLiteral("/bin/sh"),
                { QStringLiteral("-c"), "ulimit -f " + fileSizeLimit + " && exec \"$0\" \"$1\"",
                    QStringLiteral(LORVANE_BIN_DIR "/lorvane-cmd"), file });
        }
        if (!process.waitForFinished(waitMs)) {
            ADD_FAILURE() << "the interpreter did not end within " << waitMs << " ms";
            process.kill();
            process.waitForFinished();
        }
        errors = process.readAllStandardError();
        output = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // A dump tool that prints the given shell commands' output.
    void tool(const QByteArray& body) const { sandbox.writeScript(QStringLiteral("path/dumptool"), body); }

    // The command line that runs the tool into a dump file.
    static QByteArray dumpInto(const QString& target) { return "dumptool >\"" + QFile::encodeName(target) + "\"\r\n\r\n"; }

    // What a folder holds, hidden files included.
    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    Sandbox sandbox;
    QString pathFolder;
    QByteArray errors;
    QByteArray output;
    // Runs in the interpreter's process before it starts, as its launcher.
    std::function<void()> launcher;
    int waitMs = 60000;
};

TEST_F(LorvaneCmd, RunsTheProgramWithItsArgumentIntoTheOutputFile)
{
    const QByteArray target = QFile::encodeName(sandbox.path(QStringLiteral("work dir/50% done/WINS.TXT")));
    QDir().mkpath(sandbox.path(QStringLiteral("work dir/50% done")));
    QByteArray doubled = target;
    doubled.replace("%", "%%");
    EXPECT_EQ(run("FAKEDUMP wins-01 >\"" + doubled + "\"\r\n\r\n"), 0) << errors.constData();
    EXPECT_EQ(testsupport::readFile(QFile::decodeName(target)), QByteArray("dump-output\n"));
    EXPECT_EQ(testsupport::readFile(QFile::decodeName(log())), QByteArray("wins-01\nstdin=\n"));
    // The tool's error output is discarded, not passed on.
    EXPECT_FALSE(errors.contains("tool-error"));
    EXPECT_TRUE(output.isEmpty());
}

TEST_F(LorvaneCmd, ExpandsNothingAndRunsNothingElse)
{
    EXPECT_EQ(run("fakedump $(touch pwned) ;touch pwned2 `touch pwned3` * >out\r\ntouch pwned4\r\n"), 0);
    EXPECT_EQ(testsupport::readFile(QFile::decodeName(log())),
        QByteArray("$(touch\npwned)\n;touch\npwned2\n`touch\npwned3`\n*\nstdin=\n"));
    for (const char* name : { "pwned", "pwned2", "pwned3", "pwned4" })
        EXPECT_FALSE(QFile::exists(sandbox.path(QString::fromLatin1(name)))) << name;
}

TEST_F(LorvaneCmd, ALineAShellWouldActOnRunsNothing)
{
    EXPECT_NE(run("fakedump a | touch pwned\r\n"), 0);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(log())));
    EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("pwned"))));
}

TEST_F(LorvaneCmd, AnUnknownProgramLeavesAnEmptyOutputFile)
{
    const QString target = sandbox.writeFile(QStringLiteral("WINS.TXT"), "an earlier dump");
    EXPECT_NE(run("NOSUCHTOOL >\"" + QFile::encodeName(target) + "\"\r\n"), 0);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(testsupport::readFile(target), QByteArray());
}

// The output file holds a whole output or nothing: a program that fails
// part way, for whatever reason, leaves it empty, and nothing of the run
// stays beside it.
struct Ending {
    const char* label;
    QByteArray tool;
    bool succeeds;
    friend void PrintTo(const Ending& row, std::ostream* out) { *out << row.label; }
};

constexpr const char* kPart = "printf '1,\"ALICE\",3,0,0,0,0,0,1,1,64,10.0.0.1,\\r\\n'\n";

class ProgramEnding : public LorvaneCmd, public testing::WithParamInterface<Ending> { };

TEST_P(ProgramEnding, LeavesTheOutputWholeOrEmpty)
{
    const Ending& row = GetParam();
    tool(kPart + row.tool);
    const QString target = sandbox.writeFile(QStringLiteral("work dir/WINS.TXT"), "an earlier dump");
    const int code = run(dumpInto(target));
    if (row.succeeds) {
        EXPECT_EQ(code, 0) << errors.constData();
        EXPECT_EQ(testsupport::readFile(target), QByteArray("1,\"ALICE\",3,0,0,0,0,0,1,1,64,10.0.0.1,\r\n"));
    } else {
        EXPECT_NE(code, 0);
        EXPECT_TRUE(QFile::exists(target));
        EXPECT_EQ(testsupport::readFile(target), QByteArray());
    }
    EXPECT_EQ(entries(sandbox.path(QStringLiteral("work dir"))),
        (QStringList { QStringLiteral("WINS.TXT"), QStringLiteral("winscmd.cmd") }));
}

INSTANTIATE_TEST_SUITE_P(LorvaneCmd, ProgramEnding,
    testing::Values(Ending { "success", "exit 0\n", true }, Ending { "exit 1 after part of the dump", "exit 1\n", false },
        Ending { "exit 255", "exit 255\n", false }, Ending { "killed by a signal", "kill -KILL $$\n", false },
        Ending { "terminated", "kill -TERM $$\nsleep 5\n", false }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// A write that fails, here at the file size limit, is a failed run even when
// the program itself ends well.
TEST_F(LorvaneCmd, AnOutputCutByAFileSizeLimitLeavesTheFileEmpty)
{
    tool("yes '1,\"ALICE\",3,0,0,0,0,0,1,1,64,10.0.0.1,' | head -c 1000000\nexit 0\n");
    const QString target = sandbox.path(QStringLiteral("work dir/WINS.TXT"));
    const QString file = sandbox.writeFile(QStringLiteral("work dir/winscmd.cmd"), dumpInto(target));
    // The limit counts blocks of at least 512 bytes: 64 of them are well
    // below the tool's output.
    EXPECT_NE(runFile(file, "64"), 0);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(testsupport::readFile(target), QByteArray());
    EXPECT_EQ(entries(sandbox.path(QStringLiteral("work dir"))),
        (QStringList { QStringLiteral("WINS.TXT"), QStringLiteral("winscmd.cmd") }));
    EXPECT_TRUE(errors.contains("WINS.TXT")) << errors.constData();
}

// A small file system of its own, mounted for one test and always unmounted.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder)
        : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        if (::geteuid() == 0 && ::mount("lorvane-test", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0)
            m_mounted = true;
        else
            m_error = errno;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    int error() const { return m_error; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    int m_error = 0;
};

TEST_F(LorvaneCmd, AnOutputThatDoesNotFitOnTheDiskLeavesTheFileEmpty)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    const SmallFileSystem disk(sandbox.path(QStringLiteral("small")));
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.error());
    // The tool pays no heed to its failing writes and ends well.
    tool("yes '1,\"ALICE\",3,0,0,0,0,0,1,1,64,10.0.0.1,' | head -c 1000000\nexit 0\n");
    const QString target = sandbox.path(QStringLiteral("small/WINS.TXT"));
    EXPECT_NE(run(dumpInto(target)), 0);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(testsupport::readFile(target), QByteArray());
    EXPECT_EQ(entries(sandbox.path(QStringLiteral("small"))), QStringList { QStringLiteral("WINS.TXT") });
    EXPECT_TRUE(errors.contains("No space left")) << errors.constData();
}

// The interpreter is done when its program is, as a command interpreter is:
// not when the last process holding the output lets go of it. The tool
// prints its dump and leaves a process running in the background, which is
// killed when the test ends, whatever became of the run. The end is learnt
// the same way where the kernel gives no pidfd: one too old for the call,
// or a container's seccomp filter that refuses it.
struct Kernel {
    const char* label;
    int pidfdError; // what pidfd_open fails with, 0 when it works
    friend void PrintTo(const Kernel& row, std::ostream* out) { *out << row.label; }
};

class LeftBehind : public LorvaneCmd, public testing::WithParamInterface<Kernel> {
protected:
    ~LeftBehind() override
    {
        if (const pid_t id = pid(); id > 0)
            ::kill(id, SIGKILL);
    }

    // Runs the tool, which leaves the shell commands running; the run's exit code.
    int runLeaving(const QByteArray& background)
    {
        tool(QByteArray(kPart) + "(" + background + ") &\necho $! > '" + QFile::encodeName(pidFile()) + "'\nexit 0\n");
        if (const int error = GetParam().pidfdError) {
            // A filter the kernel refused ends the interpreter before its start.
            launcher = [error] {
                if (!testsupport::DenyPidfdOpen(error))
                    ::_exit(kNoFilter);
            };
        }
        waitMs = 20000;
        const int code = run(dumpInto(target()));
        EXPECT_NE(code, kNoFilter) << "the kernel refused the seccomp filter";
        return code;
    }

    QString pidFile() const { return sandbox.path(QStringLiteral("left.pid")); }
    QString target() const { return sandbox.path(QStringLiteral("work dir/WINS.TXT")); }
    pid_t pid() const { return testsupport::readFile(pidFile()).trimmed().toInt(); }
    bool running() const { return pid() > 0 && ::kill(pid(), 0) == 0; }

    static constexpr int kNoFilter = 121;
};

TEST_P(LeftBehind, AProcessTheToolLeavesRunningDoesNotHoldTheRun)
{
    EXPECT_EQ(runLeaving("sleep 600"), 0) << errors.constData();
    EXPECT_EQ(testsupport::readFile(target()), QByteArray("1,\"ALICE\",3,0,0,0,0,0,1,1,64,10.0.0.1,\r\n"));
    EXPECT_TRUE(running()) << "the run ended only with the process the tool left behind";
}

TEST_P(LeftBehind, WhatItWritesAfterTheToolEndedIsNoPartOfTheOutput)
{
    EXPECT_EQ(runLeaving("sleep 1; echo 'late,line' && sleep 600"), 0) << errors.constData();
    // The late line can go nowhere once the run is over: the write fails,
    // which ends the process that tries it.
    for (int i = 0; i < 200 && running(); ++i)
        QThread::msleep(50);
    EXPECT_FALSE(running()) << "the late write went somewhere";
    EXPECT_EQ(testsupport::readFile(target()), QByteArray("1,\"ALICE\",3,0,0,0,0,0,1,1,64,10.0.0.1,\r\n"));
}

INSTANTIATE_TEST_SUITE_P(LorvaneCmd, LeftBehind,
    testing::Values(Kernel { "with pidfd", 0 }, Kernel { "pidfd_open unknown to the kernel", ENOSYS },
        Kernel { "pidfd_open refused by a filter", EPERM }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// Started by a launcher that ignores SIGCHLD (the disposition survives exec),
// the interpreter still learns how its program ended.
TEST_F(LorvaneCmd, ALauncherThatIgnoresChildSignalsLosesNoExitStatus)
{
    tool(kPart + QByteArray("exit 0\n"));
    const QString target = sandbox.path(QStringLiteral("work dir/WINS.TXT"));
    launcher = [] { ::signal(SIGCHLD, SIG_IGN); };
    EXPECT_EQ(run(dumpInto(target)), 0) << errors.constData();
    EXPECT_EQ(testsupport::readFile(target), QByteArray("1,\"ALICE\",3,0,0,0,0,0,1,1,64,10.0.0.1,\r\n"));
}

// The output file is never opened through a link, nor taken when it is
// anything but a plain file: the run fails and nothing runs.
struct Occupant {
    const char* label;
    std::function<void(const QString& place, const QString& victim)> make;
    friend void PrintTo(const Occupant& row, std::ostream* out) { *out << row.label; }
};

class OutputPlace : public LorvaneCmd, public testing::WithParamInterface<Occupant> { };

TEST_P(OutputPlace, TakenByAnythingButAFileRunsNothing)
{
    tool("printf 'written through'\nexit 0\n");
    const QString victim = sandbox.writeFile(QStringLiteral("victim"), "victim's own");
    const QString place = sandbox.path(QStringLiteral("work dir/WINS.TXT"));
    QDir().mkpath(sandbox.path(QStringLiteral("work dir")));
    GetParam().make(place, victim);
    const QFileInfo before(place);
    EXPECT_NE(run(dumpInto(place)), 0);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(log())));
    EXPECT_EQ(testsupport::readFile(victim), QByteArray("victim's own"));
    EXPECT_FALSE(QFile::exists(victim + QStringLiteral(".missing")));
    const QFileInfo after(place);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isFile(), before.isFile());
    EXPECT_EQ(entries(sandbox.path(QStringLiteral("work dir"))).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(LorvaneCmd, OutputPlace,
    testing::Values(
        Occupant { "link to a file", [](const QString& place, const QString& victim) { QFile::link(victim, place); } },
        Occupant { "link to a missing file",
            [](const QString& place, const QString& victim) { QFile::link(victim + QStringLiteral(".missing"), place); } },
        Occupant {
            "named pipe", [](const QString& place, const QString&) { ::mkfifo(QFile::encodeName(place).constData(), 0600); } }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

TEST_F(LorvaneCmd, ACommandFileThatIsALinkRunsNothing)
{
    const QString real = sandbox.writeFile(QStringLiteral("elsewhere.cmd"), "fakedump a\r\n");
    const QString file = sandbox.path(QStringLiteral("work dir/winscmd.cmd"));
    QDir().mkpath(sandbox.path(QStringLiteral("work dir")));
    ASSERT_TRUE(QFile::link(real, file));
    EXPECT_NE(runFile(file), 0);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(log())));
}

} // namespace

// The real program as launchers start it, with what they leave behind.
#include "Sandbox.h"
#include "XServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The signals a process ignores, from the kernel's own account of it.
quint64 ignoredSignals(qint64 pid)
{
    const QByteArray status = testsupport::readFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return ~quint64 { 0 };
}

bool waitForContent(const QString& path, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (QFile(path).size() == 0) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// What the process's descriptor refers to: a path, or the kernel's name of
// a pipe or socket; empty when the descriptor is closed.
std::string descriptor(qint64 pid, int fd)
{
    return QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd)).symLinkTarget().toStdString();
}

// A sandbox with the demo's setting and database, for the program as it is.
class DemoSandbox : public testsupport::Sandbox {
public:
    DemoSandbox()
    {
        writeFile(QStringLiteral("config/lorvane/registry.reg"),
            testsupport::readFile(QStringLiteral(LORVANE_SOURCE_DIR "/assets/demo/registry.reg")));
        setEnv("WINSDMP_DIR", LORVANE_SOURCE_DIR "/assets/demo");
        setEnv("QT_QPA_PLATFORM", "offscreen");
    }
    QString dump() const { return temp() + QStringLiteral("/Lorvane/WINS.TXT"); }
};

// Some supervisors start programs with SIGCHLD ignored, which exec keeps:
// the program's children are then reaped by the kernel, and whoever waits
// for one learns nothing of how it ended.
TEST(Launcher, IgnoringChildSignalsTheProgramStillGetsItsDumpAndWaitsForItsChildren)
{
    DemoSandbox sandbox;
    QProcess program;
    program.setChildProcessModifier([] { ::signal(SIGCHLD, SIG_IGN); });
    program.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool dumped = waitForContent(sandbox.dump(), 30000);
    const quint64 ignored = ignoredSignals(program.processId());
    program.kill();
    program.waitForFinished(10000);

    EXPECT_TRUE(dumped) << "the dump was thrown away: its tool's exit status was lost";
    EXPECT_EQ(ignored & (quint64 { 1 } << (SIGCHLD - 1)), 0U) << "the program still ignores SIGCHLD";
}

// Some launchers start programs with their error output closed. On an X
// server the display connection would take its number, and the toolkit's
// first warning (here: no runtime folder) would go into the connection and
// hold the start-up for good.
TEST(Launcher, WithTheErrorOutputClosedTheWindowComesUpOnAnXServer)
{
    testsupport::XServer server;
    if (server.xvfbMissing())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    DemoSandbox sandbox;
    sandbox.setEnv("QT_QPA_PLATFORM", "xcb");
    sandbox.setEnv("DISPLAY", server.display().toLocal8Bit());
    sandbox.setEnv("XDG_RUNTIME_DIR", QByteArray());

    QProcess program;
    program.setChildProcessModifier([] { ::close(STDERR_FILENO); });
    program.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QElapsedTimer timer;
    timer.start();
    const QStringList mainWindow { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
        QStringLiteral("^Lorvane$") };
    bool shown = false;
    while (!(shown = server.xdotool(mainWindow)) && timer.elapsed() < 30000)
        QThread::msleep(100);
    const bool dumped = waitForContent(sandbox.dump(), 30000);
    const std::string errorOutput = descriptor(program.processId(), STDERR_FILENO);
    program.kill();
    program.waitForFinished(10000);

    EXPECT_TRUE(shown) << "no window came up";
    EXPECT_TRUE(dumped);
    EXPECT_EQ(errorOutput, "/dev/null");
}

// Started with every standard descriptor closed, each program has /dev/null
// on them while it works: nothing it opened took their numbers.
TEST(Launcher, WithTheStandardDescriptorsClosedTheProgramHasThemOnDevNull)
{
    DemoSandbox sandbox;
    QProcess program;
    program.setChildProcessModifier([] {
        for (int fd = 0; fd <= 2; ++fd)
            ::close(fd);
    });
    program.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(waitForContent(sandbox.dump(), 30000));
    const std::vector<std::string> seen { descriptor(program.processId(), 0), descriptor(program.processId(), 1),
        descriptor(program.processId(), 2) };
    program.kill();
    program.waitForFinished(10000);
    EXPECT_EQ(seen, std::vector<std::string>(3, "/dev/null"));
}

// The command interpreter: its dump tool reports what the interpreter, its
// parent, has on its standard descriptors while it runs.
TEST(Launcher, WithTheStandardDescriptorsClosedTheInterpreterHasThemOnDevNull)
{
    testsupport::Sandbox sandbox;
    sandbox.setEnv("PATH", QFile::encodeName(sandbox.makeFolder(QStringLiteral("path"))) + ":/usr/bin:/bin");
    sandbox.writeScript(QStringLiteral("path/fdtool"), "for n in 0 1 2; do readlink /proc/$PPID/fd/$n || echo closed; done\n");
    const QString target = sandbox.path(QStringLiteral("out.txt"));
    const QString file
        = sandbox.writeFile(QStringLiteral("winscmd.cmd"), "fdtool >\"" + QFile::encodeName(target) + "\"\r\n\r\n");
    QProcess program;
    program.setChildProcessModifier([] {
        for (int fd = 0; fd <= 2; ++fd)
            ::close(fd);
    });
    program.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane-cmd"), { file });
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(testsupport::readFile(target), QByteArray("/dev/null\n/dev/null\n/dev/null\n"));
}

// The dump tool: its output goes into a pipe too small for it, which nobody
// reads, so it stays at work with its database open.
TEST(Launcher, WithTheStandardDescriptorsClosedTheDumpToolHasThemOnDevNull)
{
    testsupport::Sandbox sandbox;
    sandbox.setEnv("WINSDMP_DIR", LORVANE_SOURCE_DIR "/assets/demo");
    QProcess program;
    program.setChildProcessModifier([] {
        ::close(STDIN_FILENO);
        ::close(STDERR_FILENO);
        ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096);
    });
    program.start(QStringLiteral(LORVANE_BIN_DIR "/winsdmp"), { QStringLiteral("demo") });
    ASSERT_TRUE(program.waitForStarted(10000));
    const std::string database
        = QFileInfo(QStringLiteral(LORVANE_SOURCE_DIR "/assets/demo/demo.dat")).canonicalFilePath().toStdString();
    QElapsedTimer timer;
    timer.start();
    bool reading = false;
    while (!reading && timer.elapsed() < 30000) {
        for (int fd = 0; fd < 16 && !reading; ++fd)
            reading = descriptor(program.processId(), fd) == database;
        if (!reading)
            QThread::msleep(20);
    }
    const std::vector<std::string> seen { descriptor(program.processId(), 0), descriptor(program.processId(), 2) };
    program.kill();
    program.waitForFinished(10000);
    ASSERT_TRUE(reading) << "the dump tool never had its database open";
    EXPECT_EQ(seen, std::vector<std::string>(2, "/dev/null"));
}

} // namespace

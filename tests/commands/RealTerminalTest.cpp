// Ping for real: a real terminal on a virtual X display runs the system's
// ping on 127.0.0.1, and goes on running until the test ends it.
#include "os/Process.h"
#include "tests/support/ScopedEnv.h"
#include "tools/ConsoleLaunch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

QStringList CommandLine(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList args = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\0'));
    if (!args.isEmpty())
        args.removeLast();
    return args;
}

QString ParentOf(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString stat = QString::fromLocal8Bit(file.readAll());
    return stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).section(QLatin1Char(' '), 1, 1);
}

// The process whose command line is exactly `args` and whose parent is
// `parent` (any parent when empty).
std::optional<QString> FindProcess(const QStringList& args, const QString& parent = {})
{
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({ QStringLiteral("[0-9]*") }, QDir::Dirs)) {
        if (CommandLine(pid) == args && (parent.isEmpty() || ParentOf(pid) == parent))
            return pid;
    }
    return std::nullopt;
}

TEST(RealTerminal, PingRunsInATerminalWindowOnTheAddress)
{
    const QString xvfb = os::FindProgram(QStringLiteral("Xvfb"));
    const QString xterm = os::FindProgram(QStringLiteral("xterm"));
    const QString ping = os::FindProgram(QStringLiteral("ping"));
    if (xvfb.isEmpty() || xterm.isEmpty() || ping.isEmpty())
        GTEST_SKIP() << "needs Xvfb, xterm and ping";

    QProcess server;
    server.start(xvfb, { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    ASSERT_TRUE(server.waitForReadyRead(20000));
    const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    const testsupport::ScopedEnv displayEnv("DISPLAY", display.toLocal8Bit());
    const testsupport::ScopedEnv terminalEnv("TERMINAL", xterm.toLocal8Bit());

    tools::StartPing(QStringLiteral("127.0.0.1"));

    const QStringList terminalArgs { xterm, QStringLiteral("-e"), ping, QStringLiteral("127.0.0.1") };
    std::optional<QString> terminal;
    std::optional<QString> pinger;
    for (int i = 0; i < 1000 && !pinger; ++i) {
        QTest::qWait(10);
        terminal = FindProcess(terminalArgs);
        if (terminal)
            pinger = FindProcess({ ping, QStringLiteral("127.0.0.1") }, *terminal);
    }
    EXPECT_TRUE(terminal.has_value());
    EXPECT_TRUE(pinger.has_value());
    // Ours to end: the terminal the command started (its ping goes with it).
    if (terminal)
        ::kill(terminal->toInt(), SIGTERM);

    server.terminate();
    server.waitForFinished();
}

} // namespace

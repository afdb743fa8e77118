// The real program as launchers start it, with what they leave behind.
#include "Sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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

// Some supervisors start programs with SIGCHLD ignored, which exec keeps:
// the program's children are then reaped by the kernel, and whoever waits
// for one learns nothing of how it ended.
TEST(Launcher, IgnoringChildSignalsTheProgramStillGetsItsDumpAndWaitsForItsChildren)
{
    testsupport::Sandbox sandbox;
    sandbox.writeFile(QStringLiteral("config/lorvane/registry.reg"),
        testsupport::readFile(QStringLiteral(LORVANE_SOURCE_DIR "/assets/demo/registry.reg")));
    sandbox.setEnv("WINSDMP_DIR", LORVANE_SOURCE_DIR "/assets/demo");
    sandbox.setEnv("QT_QPA_PLATFORM", "offscreen");

    QProcess program;
    program.setChildProcessModifier([] { ::signal(SIGCHLD, SIG_IGN); });
    program.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QString dump = sandbox.temp() + QStringLiteral("/Lorvane/WINS.TXT");
    const bool dumped = waitForContent(dump, 30000);
    const quint64 ignored = ignoredSignals(program.processId());
    program.kill();
    program.waitForFinished(10000);

    EXPECT_TRUE(dumped) << "the dump was thrown away: its tool's exit status was lost";
    EXPECT_EQ(ignored & (quint64 { 1 } << (SIGCHLD - 1)), 0U) << "the program still ignores SIGCHLD";
}

} // namespace

// Programs the process layer starts: a handle opened on a program's id waits
// for its end, also where the kernel gives no pidfd, and no program stays a
// zombie, whether it was waited for or not.
#include "os/Process.h"
#include "CaseName.h"
#include "PidfdDenial.h"
#include "Sandbox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// True once the process is gone altogether: ended and reaped.
bool goneWithin(uint32_t pid, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (QFile::exists(QStringLiteral("/proc/%1").arg(pid))) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Starts a program that runs until the test lets it end, waits for it through
// a handle, and starts one that nobody waits for; 0 when all went as it
// should, else what did not is said on the error output.
int startAndWait(int pidfdError)
{
    if (pidfdError != 0 && !testsupport::DenyPidfdOpen(pidfdError)) {
        std::fprintf(stderr, "the kernel refused the seccomp filter\n");
        return 2;
    }
    testsupport::Sandbox sandbox;
    const QString release = sandbox.path(QStringLiteral("release"));
    const QString held = sandbox.writeScript(
        QStringLiteral("held"), "while [ ! -e '" + QFile::encodeName(release) + "' ]; do sleep 0.05; done\n");
    const uint32_t pid = os::StartProgram(held, {}, os::SW_HIDE);
    const os::HANDLE process = pid == 0 ? 0 : os::OpenProcess(os::SYNCHRONIZE, false, pid);
    const uint32_t whileRunning = process == 0 ? os::WAIT_FAILED : os::WaitForSingleObject(process, 0);
    // Let go whatever became of the handle: a program left running would
    // keep this process's output, and so the test, open.
    sandbox.writeFile(QStringLiteral("release"), {});
    const uint32_t atTheEnd = process == 0 ? os::WAIT_FAILED : os::WaitForSingleObject(process, 20000);
    os::CloseHandle(process);
    const uint32_t unwaited = os::StartProgram(QStringLiteral("true"), {}, os::SW_HIDE);
    const bool reaped = goneWithin(pid, 10000) && unwaited != 0 && goneWithin(unwaited, 10000);
    if (whileRunning == os::WAIT_TIMEOUT && atTheEnd == os::WAIT_OBJECT_0 && reaped)
        return 0;
    std::fprintf(stderr, "started: %u, handle: %ld, while running: %u, at the end: %u, reaped: %d\n", pid,
        static_cast<long>(process), whileRunning, atTheEnd, reaped);
    return 1;
}

struct Kernel {
    const char* label;
    int pidfdError; // what pidfd_open fails with, 0 when it works
    friend void PrintTo(const Kernel& row, std::ostream* out) { *out << row.label; }
};

class StartedProgram : public testing::TestWithParam<Kernel> { };

// A filter cannot be lifted again: each case runs in a process of its own.
TEST_P(StartedProgram, IsWaitedForThroughItsIdAndLeavesNoZombie)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int error = GetParam().pidfdError;
    EXPECT_EXIT(std::_Exit(startAndWait(error)), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Process, StartedProgram,
    testing::Values(Kernel { "with pidfd", 0 }, Kernel { "pidfd_open unknown to the kernel", ENOSYS },
        Kernel { "pidfd_open refused by a filter", EPERM }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

} // namespace

#include "os/DetachedStart.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace os {
namespace {

// Reads the whole record, or fails: a short read means the writer ended.
bool readWhole(int fd, void* into, size_t size)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// Only calls that are safe after a fork in a program with threads run from
// here on: the other threads may hold any lock.
[[noreturn]] void runDetached(char* const* argv, int pidPipe, int execPipe)
{
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            if (null > STDERR_FILENO)
                ::close(null);
        }
        ::execv(argv[0], argv);
        // The pipe closes by itself at a successful exec: a byte in it tells
        // the parent that none happened.
        const char failed = 1;
        [[maybe_unused]] const ssize_t written = ::write(execPipe, &failed, 1);
        ::_exit(127);
    }
    [[maybe_unused]] const ssize_t written = ::write(pidPipe, &grandchild, sizeof grandchild);
    ::_exit(0);
}

} // namespace

uint32_t StartDetached(char* const* argv)
{
    int pidPipe[2];
    int execPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0)
        return 0;
    if (::pipe2(execPipe, O_CLOEXEC) != 0) {
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return 0;
    }
    const pid_t child = ::fork();
    if (child == 0)
        runDetached(argv, pidPipe[1], execPipe[1]);
    ::close(pidPipe[1]);
    ::close(execPipe[1]);
    pid_t started = -1;
    bool ok = child > 0 && readWhole(pidPipe[0], &started, sizeof started) && started > 0;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }
    char failed = 0;
    // End of file: the program was executed, which closed the pipe.
    if (ok && readWhole(execPipe[0], &failed, 1))
        ok = false;
    ::close(pidPipe[0]);
    ::close(execPipe[0]);
    return ok ? static_cast<uint32_t>(started) : 0;
}

} // namespace os

#include "os/BoundedRun.h"
#include "os/Spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {
namespace {

constexpr qsizetype kMaxStandardError = 64 * 1024;

class Fd final {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The input lies in an anonymous file rather than a pipe: the child reads it
// at its own pace, and a child that ends without reading cannot raise
// SIGPIPE in the program.
int inputFile(const QByteArray& input)
{
    const int fd = ::memfd_create("lorvane-input", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    qsizetype written = 0;
    while (written < input.size()) {
        const ssize_t n = ::write(fd, input.constData() + written, static_cast<size_t>(input.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += n;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

void readAvailable(int fd, QByteArray& into, bool& open)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (into.size() < kMaxStandardError)
                into.append(buffer, std::min<qsizetype>(n, kMaxStandardError - into.size()));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            open = false;
        return; // EAGAIN: nothing more for now
    }
}

void recordExit(int status, BoundedRunResult& result)
{
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

} // namespace

BoundedRunResult RunBounded(const QString& programPath, const std::vector<QByteArray>& arguments, const QByteArray& standardInput,
    std::chrono::milliseconds timeout)
{
    BoundedRunResult result;
    const ArgumentVector argv(programPath, arguments);

    Fd input(inputFile(standardInput));
    int errorPipe[2];
    if (input.get() < 0 || ::pipe2(errorPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return result;
    Fd errorRead(errorPipe[0]);
    Fd errorWrite(errorPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorWrite.get(), STDERR_FILENO);
    // A session of its own (no terminal to ask a password on, one group to
    // kill), whatever the program itself has set.
    const OwnSessionAttributes attributes;
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv.program(), &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    errorWrite.reset();
    input.reset();
    if (spawned != 0)
        return result;
    result.started = true;

    // The process's end is watched through a pidfd: its standard error may
    // stay open in something it started after it has ended.
    Fd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    bool errorOpen = true;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd fds[2] = { { process.get(), POLLIN, 0 }, { errorOpen ? errorRead.get() : -1, POLLIN, 0 } };
        // Without a pidfd the loop looks for the end every 50 ms instead.
        const int wait = process.get() < 0 ? std::min<long long>(left, 50) : left;
        const int n = ::poll(fds, 2, wait);
        if (n < 0 && errno != EINTR)
            break;
        if (errorOpen)
            readAvailable(errorRead.get(), result.standardError, errorOpen);
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            readAvailable(errorRead.get(), result.standardError, errorOpen);
            recordExit(status, result);
            return result;
        }
    }
    result.timedOut = true;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    recordExit(waitFor(pid), result);
    return result;
}

} // namespace os

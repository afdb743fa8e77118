#include "os/cmd/ChildOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace os {
namespace {

using Take = std::function<int(const char*, std::size_t)>;

constexpr std::size_t kChunk = 65536;

// An event raised when the child has ended, whatever still holds its pipe.
// A thread blocked in waitid learns of the end, and leaves the child for the
// wait that takes its status: this needs nothing the kernel may lack (a
// pidfd needs 5.3, and a seccomp filter may refuse it).
class EndEvent final {
public:
    explicit EndEvent(pid_t child)
        : m_event(::eventfd(0, EFD_CLOEXEC))
    {
        if (m_event < 0) {
            m_error = errno;
            return;
        }
        try {
            m_watcher = std::thread([this, child] {
                siginfo_t info {};
                while (::waitid(P_PID, child, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }
                // Raised also when waitid failed: nothing is left to wait for.
                const std::uint64_t ended = 1;
                [[maybe_unused]] const ssize_t written = ::write(m_event, &ended, sizeof ended);
            });
        } catch (const std::system_error& error) {
            m_error = error.code().value();
        }
    }
    // Only once the child has ended (it has been waited for, or it is a
    // zombie): the watcher returns then.
    ~EndEvent()
    {
        if (m_watcher.joinable())
            m_watcher.join();
        if (m_event >= 0)
            ::close(m_event);
    }
    EndEvent(const EndEvent&) = delete;
    EndEvent& operator=(const EndEvent&) = delete;

    int fd() const { return m_event; }
    int error() const { return m_error; }

private:
    int m_event = -1;
    int m_error = 0;
    std::thread m_watcher;
};

// Takes the bytes the pipe holds now and no more: a writer still alive
// cannot keep this going.
int takeWhatIsLeft(int pipe, const Take& take)
{
    int left = 0;
    if (::ioctl(pipe, FIONREAD, &left) != 0)
        return errno;
    const int flags = ::fcntl(pipe, F_GETFL);
    if (flags < 0 || ::fcntl(pipe, F_SETFL, flags | O_NONBLOCK) != 0)
        return errno;
    char chunk[kChunk];
    while (left > 0) {
        const ssize_t n = ::read(pipe, chunk, std::min<std::size_t>(kChunk, static_cast<std::size_t>(left)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN ? 0 : errno;
        if (n == 0)
            return 0;
        left -= static_cast<int>(n);
        if (const int error = take(chunk, static_cast<std::size_t>(n)))
            return error;
    }
    return 0;
}

// Reads the pipe while the child runs: 0 once the child has ended with the
// pipe still open, else the error that stopped the reading; `open` tells
// whether the pipe may still hold bytes of the child's.
int readWhileRunning(int pipe, int ended, const Take& take, bool& open)
{
    char chunk[kChunk];
    for (;;) {
        pollfd watched[2] = { { pipe, POLLIN, 0 }, { ended, POLLIN, 0 } };
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (watched[1].revents != 0)
            return 0;
        if (watched[0].revents == 0)
            continue;
        const ssize_t n = ::read(pipe, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Every writer has closed its end: nothing more can come.
            open = false;
            return n < 0 ? errno : 0;
        }
        if (const int error = take(chunk, static_cast<std::size_t>(n))) {
            open = false;
            return error;
        }
    }
}

} // namespace

ChildEnd CollectUntilExit(pid_t child, int pipe, const Take& take)
{
    ChildEnd end;
    int status = 0;
    {
        const EndEvent ended(child);
        end.outputError = ended.error();
        if (end.outputError == 0) {
            bool open = true;
            end.outputError = readWhileRunning(pipe, ended.fd(), take, open);
            if (end.outputError == 0 && open)
                end.outputError = takeWhatIsLeft(pipe, take);
        }
        // Closed before the wait: a child still writing after a failed take
        // stops at its next write.
        ::close(pipe);
        while (::waitpid(child, &status, 0) < 0) {
            if (errno != EINTR)
                return end;
        }
    }
    end.waited = true;
    end.status = status;
    return end;
}

} // namespace os

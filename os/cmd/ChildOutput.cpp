#include "os/cmd/ChildOutput.h"

#include "os/ReadLoop.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace os {
namespace {

using Take = std::function<int(const char*, std::size_t)>;

constexpr std::size_t kChunk = 65536;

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
    // A pidfd becomes readable when the child ends, whatever still holds the
    // pipe. Without one (a kernel before 5.3) the pipe's end has to do.
    const long ended = ::syscall(SYS_pidfd_open, child, 0);
    if (ended < 0) {
        end.outputError = ReadUntilEnd(pipe, take);
    } else {
        bool open = true;
        end.outputError = readWhileRunning(pipe, static_cast<int>(ended), take, open);
        if (end.outputError == 0 && open)
            end.outputError = takeWhatIsLeft(pipe, take);
        ::close(static_cast<int>(ended));
    }
    ::close(pipe);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return end;
    }
    end.waited = true;
    end.status = status;
    return end;
}

} // namespace os

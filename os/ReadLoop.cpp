#include "os/ReadLoop.h"

#include <cerrno>
#include <unistd.h>

namespace os {

// Drains a descriptor in 64 KiB chunks and passes each chunk to a callback until end of file, a
// read error or a refusal from the callback.
int ReadUntilEnd(int fd, const std::function<int(const char* data, std::size_t size)>& take)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        // The chunk buffer is reused by the next read, so `take` must copy any bytes it keeps.
        if (const int error = take(chunk, static_cast<std::size_t>(n)))
            return error;
    }
}

} // namespace os

#include "os/StandardDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace os {

void OpenClosedStandardDescriptors()
{
    // Opened before the test: were 0 closed, this is where it lands.
    const int null = ::open("/dev/null", O_RDWR);
    // Without /dev/null (a bare chroot) there is nothing to put there, and no
    // error output to say so on: the program goes on as it was started.
    if (null < 0)
        return;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fd != null && ::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            ::dup2(null, fd);
    }
    if (null > 2)
        ::close(null);
}

} // namespace os

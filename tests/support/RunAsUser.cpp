#include "RunAsUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

int RunAsUser(uid_t user, gid_t group, const std::function<int()>& call)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The group first: once the user is no longer root, it cannot change.
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
            ::_exit(255);
        // _exit: the child must not run the test program's own clean-up.
        ::_exit(call() & 0xff);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport

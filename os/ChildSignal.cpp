#include "os/ChildSignal.h"

#include <csignal>

namespace os {

void RestoreChildSignal()
{
    // No flags: SA_NOCLDWAIT, which reaps children as SIG_IGN does, goes too.
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
}

} // namespace os

#include "os/OwnChildren.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace os {
namespace {

struct Table {
    std::mutex mutex;
    std::map<pid_t, int> ends; // each running child's end event (an eventfd)
};

// Never destroyed: a watcher may still run while the program exits.
Table& table()
{
    static Table* const instance = new Table;
    return *instance;
}

void watch(pid_t child)
{
    // WNOWAIT leaves the child a zombie, its id still ours, until the table
    // no longer names it.
    siginfo_t info {};
    while (::waitid(P_PID, child, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }
    Table& children = table();
    const std::lock_guard lock(children.mutex);
    if (const auto entry = children.ends.find(child); entry != children.ends.end()) {
        const std::uint64_t ended = 1;
        // The handles opened on it share the event: it stays raised for them.
        [[maybe_unused]] const ssize_t written = ::write(entry->second, &ended, sizeof ended);
        ::close(entry->second);
        children.ends.erase(entry);
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
}

} // namespace

void WatchChild(pid_t child)
{
    Table& children = table();
    {
        const std::lock_guard lock(children.mutex);
        const int end = ::eventfd(0, EFD_CLOEXEC);
        // Without an event the child is still reaped; a wait for it then
        // has to look for the process by its id.
        if (end >= 0)
            children.ends[child] = end;
    }
    try {
        std::thread(watch, child).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child cannot be watched, nor reaped before
        // the program ends. Nobody must wait on an event that never comes.
        const std::lock_guard lock(children.mutex);
        if (const auto entry = children.ends.find(child); entry != children.ends.end()) {
            ::close(entry->second);
            children.ends.erase(entry);
        }
    }
}

int OpenChildEnd(pid_t child)
{
    Table& children = table();
    const std::lock_guard lock(children.mutex);
    const auto entry = children.ends.find(child);
    // Kept above the standard three: handle 0 means "none".
    return entry == children.ends.end() ? -1 : ::fcntl(entry->second, F_DUPFD_CLOEXEC, 3);
}

} // namespace os

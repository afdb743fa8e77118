#pragma once

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace os {

// How a program whose output was collected ended.
struct ChildEnd {
    bool waited = false; // its exit status is known
    int status = 0; // as waitpid gives it
    int outputError = 0; // 0, or the error number that stopped the collection
};

// Collects what the child writes into the pipe (its read end) for as long as
// the child runs, handing each piece to `take` (0 to go on, an error number to
// stop), then waits for the child and closes the pipe.
//
// The end of the child, not the end of the pipe, ends the collection: a
// process the child left behind may hold the pipe open for as long as it
// lives, and what it writes after the child has ended is no part of the
// child's output. What the pipe holds when the child ends is still taken.
// After `take` failed the pipe is closed, so the child stops writing too.
ChildEnd CollectUntilExit(pid_t child, int pipe, const std::function<int(const char* data, std::size_t size)>& take);

} // namespace os

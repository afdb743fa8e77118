#pragma once

namespace os {

// Puts SIGCHLD back to its default. A launcher that ignored it (some
// supervisors do, and exec keeps an ignored signal ignored) would have every
// child reaped by the kernel as it ends, its exit status lost to the wait
// that the program relies on. Called first thing in main.
void RestoreChildSignal();

} // namespace os

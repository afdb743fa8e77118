#pragma once

namespace testsupport {

// Makes pidfd_open fail with the given error number in the calling thread
// and in every process it starts from then on: ENOSYS as on a kernel before
// 5.3, EPERM as under a container's seccomp filter that does not know the
// call. It cannot be undone; use it in a child process before its exec (a
// QProcess child modifier) or in a process of the test's own. Makes only
// system calls, so it is safe between fork and exec. False when the kernel
// refused the filter.
bool DenyPidfdOpen(int error);

} // namespace testsupport

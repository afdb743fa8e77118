#pragma once

#include <sys/types.h>

#include <functional>

namespace testsupport {

// The account most systems have for a user with no rights of its own.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// Runs the call in a child process that is that user, with that group and
// no other, so that the permission checks the suite (run as root) never
// meets are made. Gives the call's result, which must lie in 0..254, or -1
// when the child could not become the user or did not end by itself. A
// failed assertion in the child is lost: the call reports through its
// result. Needs root.
int RunAsUser(uid_t user, gid_t group, const std::function<int()>& call);

} // namespace testsupport

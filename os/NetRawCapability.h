#pragma once

#include <functional>

namespace os {

// Runs `open` with the capability to open raw sockets (cap_net_raw) in the
// thread's effective set, when the program holds it in its permitted set
// (the file capability given at install), and drops it again afterwards, so
// that the capability is effective for that one call and nowhere else.
int WithNetRawCapability(const std::function<int()>& open);

} // namespace os

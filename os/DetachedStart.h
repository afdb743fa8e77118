#pragma once

#include <cstdint>

namespace os {

// Starts the program at argv[0] with these arguments (a null-terminated
// list) and the program's environment, detached: in a session of its own,
// with no terminal, its standard input, output and error on /dev/null, and
// reaped by init, never by us (it is started from a child that ends at
// once). Its process id, or 0 when it could not be started.
uint32_t StartDetached(char* const* argv);

} // namespace os

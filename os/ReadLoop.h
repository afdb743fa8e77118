#pragma once

#include <cstddef>
#include <functional>

namespace os {

// Reads the descriptor to its end, handing each piece to `take`, which
// returns 0 to go on or an error number to stop with. 0 at the end, else the
// error number of the read or of `take` that stopped it. An interrupted read
// is tried again.
int ReadUntilEnd(int fd, const std::function<int(const char* data, std::size_t size)>& take);

} // namespace os

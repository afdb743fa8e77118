#pragma once

#include <functional>

namespace os {

// Ends the program at once: no window is closed, no unload handler runs.
void End();

// Tests replace the end with a handler that only records it; the caller then
// finds itself still running and returns as if the program were gone.
void SetEndHandler(std::function<void()> handler);

} // namespace os

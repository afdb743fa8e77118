/*
 * Ends the program through a handler that can be replaced, and exits with status 0 when no handler
 * is set.
 */
#include "os/Program.h"

#include <cstdlib>

namespace os {
namespace {
std::function<void()> g_endHandler;
}

void End()
{
    if (g_endHandler) {
        g_endHandler();
        return;
    }
    std::exit(0);
}

void SetEndHandler(std::function<void()> handler)
{
    g_endHandler = std::move(handler);
}

} // namespace os

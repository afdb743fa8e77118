#pragma once

#include "XServer.h"

#include <QRect>
#include <QWindow>

namespace testsupport {

// The outside of a top-level X window in screen coordinates, as the server
// has it: the frame a window manager put around it (the window's ancestor
// just below the root), or the window itself with its border when it has
// no frame. An empty rectangle when it cannot be read.
QRect FrameArea(const XServer& server, WId window);

} // namespace testsupport

#pragma once

#include "XServer.h"

#include <QString>
#include <QWindow>

namespace testsupport {

// The state a window manager gives a top-level X window in its WM_STATE
// property: "Normal", "Iconic" (minimised) or "Withdrawn"; empty when the
// window has none (no window manager ever took it) or it cannot be read.
QString WindowManagerState(const XServer& server, WId window);

// Asks a window to close, as a window manager does for its close button:
// the client message WM_DELETE_WINDOW, sent from a connection of its own.
// False when it could not be sent.
bool SendCloseRequest(const XServer& server, WId window);

// Returns once the window manager has handled every request the program made
// before the call (a map, a change of state): it then manages a probe window
// the program maps after them, and handles its clients' requests in order.
// False when it did not take the probe in time.
bool WindowManagerCaughtUp(const XServer& server);

} // namespace testsupport

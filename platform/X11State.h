#pragma once

class QWidget;
struct xcb_connection_t;

// What the X server itself holds of the program's windows, asked there.
// Qt's own view of a window trails the server's by the events the program
// has read but not yet handled: a handler that runs before them (a click
// handled in a load's yield) sees a state the window manager has already
// changed.
namespace platform {

// The application's connection to its X server; null on another platform
// (Qt's offscreen one) or when the connection has failed.
xcb_connection_t* X11Connection();

// True when the window is minimised as Qt knows it, or as the window manager
// holds it (its WM_STATE is Iconic on the server) whether or not the
// program has heard of it yet. Only Qt's view counts for a window not made
// yet and away from an X server.
bool Minimised(const QWidget& window);

// True when a window manager manages the screen the window is on: it owns
// the screen's manager selection (WM_S0 for screen 0). False away from an X
// server.
bool WindowManagerRunning(const QWidget& window);

} // namespace platform

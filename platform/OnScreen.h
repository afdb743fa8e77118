#pragma once

#include <chrono>

class QWidget;

// What the program shows reaches the display server when the program says so,
// not at the platform's next frame: a load or a trace blocks the one thread
// right afterwards (the dump run, an echo), and a window that is not on the
// screen before that stays black or stale for the whole wait.
namespace platform {

// The longest start-up waits for the display server to show a new window;
// one that is never shown (started minimised, an unusual window manager)
// must not hold start-up.
inline constexpr std::chrono::milliseconds kFirstShowWait { 3000 };

// Shows the window and, when it was hidden, asks for it to be activated
// (unless it is shown minimised) and waits at most `wait` until the display
// server has exposed it (no input is handled meanwhile); then paints it whole
// and puts it on the screen.
void ShowOnScreen(QWidget& window, std::chrono::milliseconds wait = kFirstShowWait);

// Paints the widget (and what it covers) at once and puts it on the screen.
void PaintOnScreen(QWidget& widget);

// The yield of a load or a trace: handles the window messages that are
// waiting, then puts every window on the screen as it stands, so that what
// changed before the yield and in it shows while the caller blocks again.
void DoEvents();

// Hands what has been painted to the display server and returns once the
// server has it.
void FlushToScreen();

} // namespace platform

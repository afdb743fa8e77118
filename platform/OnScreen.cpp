#include "platform/OnScreen.h"

#include "platform/X11State.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace platform {
namespace {

// Ends an event loop when its window has been exposed.
class ExposeWatch final : public QObject {
public:
    ExposeWatch(QWindow& window, QEventLoop& loop)
        : m_window(window)
        , m_loop(loop)
    {
        m_window.installEventFilter(this);
    }
    ~ExposeWatch() override { m_window.removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window takes its exposed state before the event reaches it.
        if (watched == &m_window && event->type() == QEvent::Expose && m_window.isExposed())
            m_loop.quit();
        return false;
    }

private:
    QWindow& m_window;
    QEventLoop& m_loop;
};

void waitForExpose(QWindow& window, std::chrono::milliseconds wait)
{
    if (window.isExposed())
        return;
    QEventLoop loop;
    const ExposeWatch watch(window, loop);
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    // Input stays queued for the program's next yield or its event loop:
    // nothing the user does runs inside this step.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void ShowOnScreen(QWidget& window, std::chrono::milliseconds wait)
{
    // A window on the screen already (minimised too) shows at once, as it is.
    const bool shown = window.isVisible();
    window.show();
    QWindow* const handle = window.windowHandle();
    if (!shown && handle != nullptr) {
        // A window newly shown is the active one, as a started program's
        // window is. With no window manager nothing else gives it the
        // keyboard, which stays with the root window; a window manager
        // weighs the request by its own rules. A window shown minimised is
        // left so: an activation would restore it.
        if (!window.isMinimized())
            handle->requestActivate();
        waitForExpose(*handle, wait);
    }
    PaintOnScreen(window);
}

void PaintOnScreen(QWidget& widget)
{
    widget.repaint();
    FlushToScreen();
}

void DoEvents()
{
    QCoreApplication::processEvents();
    // Updates asked for wait for the window's next frame; paint them now.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &request);
    }
    FlushToScreen();
}

void FlushToScreen()
{
#if QT_CONFIG(xcb)
    // The painted pictures wait in the connection's buffer or are on their
    // way; a round trip to the X server (one request with a reply) sends the
    // buffer and returns once the server has handled everything before it.
    // It handles no events of the program, unlike QGuiApplication::sync().
    if (xcb_connection_t* const connection = X11Connection())
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
}

} // namespace platform

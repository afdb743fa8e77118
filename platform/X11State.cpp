#include "platform/X11State.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <memory>
#include <string>

namespace platform {

#if QT_CONFIG(xcb)
namespace {

// A reply of the server, freed with the C library's free as xcb asks.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> ReplyPtr<Reply> own(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// An atom the server knows already, or none: a property named by an atom
// nobody has made yet is on no window.
xcb_atom_t existingAtom(xcb_connection_t* connection, const std::string& name)
{
    const auto reply = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
}

// The X window of a widget's top-level window, without making one.
xcb_window_t nativeWindow(const QWidget& widget)
{
    const QWidget* const window = widget.window();
    return window->testAttribute(Qt::WA_WState_Created) ? static_cast<xcb_window_t>(window->internalWinId()) : 0;
}

} // namespace
#endif

xcb_connection_t* X11Connection()
{
#if QT_CONFIG(xcb)
    // (Qt's offscreen platform may answer for X11 without a connection.)
    auto* const x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* const connection = x11 ? x11->connection() : nullptr;
    if (connection != nullptr && xcb_connection_has_error(connection) == 0)
        return connection;
#endif
    return nullptr;
}

bool Minimised(const QWidget& window)
{
    if (window.isMinimized())
        return true;
#if QT_CONFIG(xcb)
    xcb_connection_t* const connection = X11Connection();
    const xcb_window_t id = nativeWindow(window);
    if (connection == nullptr || id == 0)
        return false;
    const xcb_atom_t wmState = existingAtom(connection, "WM_STATE");
    if (wmState == XCB_ATOM_NONE)
        return false;
    const auto reply
        = own(xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, wmState, wmState, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    // ICCCM's states: 0 withdrawn, 1 normal, 3 iconic.
    constexpr uint32_t kIconicState = 3;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) == kIconicState;
#else
    (void)window;
    return false;
#endif
}

bool WindowManagerRunning(const QWidget& window)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* const connection = X11Connection();
    const xcb_window_t id = nativeWindow(window);
    if (connection == nullptr || id == 0)
        return false;
    const auto tree = own(xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
    if (!tree)
        return false;
    // The screen's number is the place of its root window in the server's
    // list of screens.
    int screen = 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem > 0 && it.data->root != tree->root; xcb_screen_next(&it))
        ++screen;
    if (it.rem == 0)
        return false;
    const xcb_atom_t selection = existingAtom(connection, "WM_S" + std::to_string(screen));
    if (selection == XCB_ATOM_NONE)
        return false;
    const auto owner = own(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
#else
    (void)window;
    return false;
#endif
}

} // namespace platform

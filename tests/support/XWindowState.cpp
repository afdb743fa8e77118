/*
 * Reads and drives window-manager state on a test X server. WindowManagerState runs xprop as a
 * child process and picks the state word out of its WM_STATE output. SendCloseRequest opens an xcb
 * connection of its own, sends a WM_DELETE_WINDOW client message to the window and closes the
 * connection again. WindowManagerCaughtUp shows a probe widget and polls WindowManagerState until
 * the manager has taken the probe. Each function uses only the server's display name, so no
 * connection or state is shared between calls.
 */
#include "XWindowState.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {
namespace {

// Upper bound in ms on each xprop run passed to RunProgram.
constexpr int kToolMs = 10000;
// How long in ms WindowManagerCaughtUp polls for the probe to reach "Normal".
constexpr int kSettleMs = 5000;

} // namespace

QString WindowManagerState(const XServer& server, WId window)
{
    const ProgramResult property = RunProgram(QStringLiteral("xprop"),
        { QStringLiteral("-display"), server.display(), QStringLiteral("-id"), QString::number(window),
            QStringLiteral("WM_STATE") },
        kToolMs);
    // A failed run, such as for an id the server does not know, gives the same empty result as a
    // window without WM_STATE.
    if (property.exitCode != 0)
        return {};
    // xprop prints a line such as "window state: Normal"; the capture is the word after the colon,
    // and no match gives an empty string.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("window state:\\s*(\\w+)")).match(QString::fromLocal8Bit(property.output));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool SendCloseRequest(const XServer& server, WId window)
{
    // The connection is disconnected at the end whether or not it came up, so no path leaks it.
    xcb_connection_t* const connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        // A failed intern gives XCB_ATOM_NONE; the reply is freed in either case.
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
        std::free(reply);
        return found;
    };
    bool sent = false;
    // xcb_connect returns a connection object even when it fails, so the error flag decides
    // whether anything is sent.
    if (xcb_connection_has_error(connection) == 0) {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window);
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        // The checked form lets xcb_request_check wait for the server's verdict on this one
        // request.
        const xcb_void_cookie_t cookie = xcb_send_event_checked(
            connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_generic_error_t* const error = xcb_request_check(connection, cookie);
        // Counted as sent only when the server reported no error and WM_PROTOCOLS was interned.
        sent = error == nullptr && message.type != XCB_ATOM_NONE;
        std::free(error);
    }
    xcb_disconnect(connection);
    return sent;
}

bool WindowManagerCaughtUp(const XServer& server)
{
    QWidget probe;
    probe.setWindowTitle(QStringLiteral("probe"));
    probe.resize(16, 16);
    probe.show();
    // qWaitFor keeps processing events between polls, so the probe can be mapped while it waits;
    // the probe is destroyed on return.
    return QTest::qWaitFor([&] { return WindowManagerState(server, probe.winId()) == QStringLiteral("Normal"); }, kSettleMs);
}

} // namespace testsupport

#pragma once

#include "ChildProcess.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

namespace testsupport {

// An X server of the test's own: Xvfb on a display number it picks itself
// (-displayfd), 24 bits per pixel, no TCP, one screen of a fixed size, and on
// request a small window manager (openbox). Every process it starts ends when
// it goes, also when a test fails or the test program dies.
//
// What the server shows is read with its own screenshot of the root window
// (xwd), never with a grab of Qt's widgets: a picture that did not reach the
// server does not show.
class XServer final {
public:
    static constexpr QSize kScreen { 1024, 768 };

    explicit XServer(QSize screen = kScreen);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !m_display.isEmpty(); }
    // Xvfb is not installed: the one reason to skip a test that needs it.
    bool xvfbMissing() const { return m_xvfbMissing; }
    // Why the server or the window manager did not start.
    const QString& failure() const { return m_failure; }

    const QString& display() const { return m_display; } // ":N"
    pid_t serverProcess() const { return m_xvfb ? m_xvfb->pid() : -1; }
    QSize screenSize() const { return m_screen; }
    // NAME=value entries that put a program on this server (DISPLAY and Qt's
    // xcb platform), for ChildProcess::start and RunProgram.
    QStringList environment() const;

    // Starts openbox and returns once it manages the screen (it then frames
    // the windows already shown, too); false, with failure(), when it did not.
    bool startWindowManager();
    void stopWindowManager();
    bool windowManagerRunning() const { return m_windowManager && m_windowManager->started(); }

    // The whole screen as the server shows it now; null when xwd failed.
    QImage screenshot() const;
    // A shell command that writes the screenshot into a file, for scripts the
    // application runs while it blocks; readScreenshot() reads that file.
    QString screenshotCommand(const QString& file) const;
    static QImage readScreenshot(const QString& file);

    // Runs xdotool on this server, as a user's input or a window manager's
    // request; false when it failed.
    bool xdotool(const QStringList& arguments) const;

    // The inside of an X window (no frame) in screen coordinates, as the
    // server has it; an empty rectangle when it cannot be read.
    QRect windowArea(WId window) const;

private:
    QSize m_screen;
    QString m_display;
    QString m_failure;
    bool m_xvfbMissing = false;
    std::unique_ptr<ChildProcess> m_xvfb;
    std::unique_ptr<ChildProcess> m_windowManager;
    QTemporaryDir m_home; // the window manager's configuration folder: its defaults
};

// The server the test program's application runs on, in a suite whose own
// main starts one (tests/display); null elsewhere or when none started.
XServer* ApplicationServer();
void SetApplicationServer(XServer* server);

// How many pixels of two pictures of one size differ by more than the
// tolerance in any channel; every pixel counts when the sizes differ.
qsizetype DifferentPixels(const QImage& a, const QImage& b, int tolerance = 0);

} // namespace testsupport

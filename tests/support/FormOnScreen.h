#pragma once

#include "DisplayTest.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"

#include <QImage>
#include <QString>

#include <string>

namespace testsupport {

// A test's run with or without a window manager.
struct WindowManagerCase {
    const char* name;
    bool windowManager;
    friend void PrintTo(const WindowManagerCase& c, std::ostream* os) { *os << c.name; }
};
inline std::string WindowManagerCaseName(const testing::TestParamInfo<WindowManagerCase>& info)
{
    return info.param.name;
}
inline const auto kBareAndOpenbox = testing::Values(WindowManagerCase { "bare", false }, WindowManagerCase { "openbox", true });

// The main window on the test program's own X server, with a dump tool of
// the test's making: compares what the server shows of a control with what
// Qt paints for it at that moment.
class FormOnScreen : public DisplayTest {
protected:
    FormOnScreen();
    ~FormOnScreen() override;

    // The dump tool that every load runs: a shell script with this body.
    void setDumpTool(const QByteArray& body);
    // A dump of three users at loopback addresses, for the dump tool to
    // print: its file.
    QString writeThreeUserDump();
    // Shows the window, loaded with three users at loopback addresses
    // (ALICE at WS-C, BOB at WS-A, CAROL at WS-B), sorted by user name.
    void showWithThreeUsers();

    // A control's rectangle on the screen, as the server places the window.
    QRect onScreenRect(const QWidget& control) const;
    // What the server shows of a control: from a screenshot, or a fresh one.
    QImage onScreen(const QImage& screen, const QWidget& control) const;
    QImage onScreen(const QWidget& control) const;
    // What Qt paints for the control now, with the window around it (no
    // server involved: the offscreen rendering of the same window).
    QImage painted(const QWidget& control) const;

    // Compares the two and keeps both pictures (in build/tests/display-shots)
    // when they differ, for a look at what the screen showed.
    testing::AssertionResult showsAsPainted(const QImage& shown, const QImage& expected, const QString& label) const;

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    app::Form1 form;
};

// The main window loaded with the three users, bare or under a window
// manager as the case says.
class LoadedFormOnScreen : public FormOnScreen, public testing::WithParamInterface<WindowManagerCase> {
protected:
    void SetUp() override;
};

} // namespace testsupport

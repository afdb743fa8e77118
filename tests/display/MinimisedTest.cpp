// Under a window manager, a window the user minimised stays minimised
// through whatever the program does meanwhile (a load, a search), and comes
// back, when the user restores it, at the width the program last set.
#include "Form1Probe.h"
#include "FormOnScreen.h"
#include "XWindowState.h"
#include "app/Twips.h"

#include <QLineEdit>
#include <QTest>

using app::Form1Probe;
using testsupport::WindowManagerState;

namespace {

constexpr int kSettleMs = 5000;
const char kIconic[] = "Iconic";
const char kNormal[] = "Normal";

class Minimised;

struct MinimisedCase {
    const char* name;
    void (Minimised::*run)();
    friend void PrintTo(const MinimisedCase& c, std::ostream* os) { *os << c.name; }
};

class Minimised : public testsupport::FormOnScreen, public testing::WithParamInterface<MinimisedCase> {
public:
    void SetUp() override
    {
        FormOnScreen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server().startWindowManager()) << server().failure().toStdString();
    }

    QString window() { return QString::number(form.winId()); }
    std::string state() { return WindowManagerState(server(), form.winId()).toStdString(); }
    int serverWidth() { return server().windowArea(form.winId()).width(); }

    // What the program does while the window is minimised, the window being
    // minimised before it ends.
    void duringTheFirstDump()
    {
        minimiseDuringTheDump();
        dialogs.answerNextPrompt(QStringLiteral("demo"));
        form.Show();
    }
    void duringAReloadWithTheTracePanelOpen()
    {
        showWithThreeUsers();
        ASSERT_NO_FATAL_FAILURE(openTracePanel());
        minimiseDuringTheDump();
        Form1Probe::Command1_Click(form);
    }
    void beforeASearchWithTheTracePanelOpen()
    {
        showWithThreeUsers();
        ASSERT_NO_FATAL_FAILURE(openTracePanel());
        ASSERT_NO_FATAL_FAILURE(minimise());
        form.Text2->setText(QStringLiteral("WS-"));
        Form1Probe::Text2_KeyUp(form);
    }
    void fromTheStart()
    {
        form.setWindowState(Qt::WindowMinimized);
        showWithThreeUsers();
    }

protected:
    // The dump tool has the window minimised, as the user does while it
    // runs, and prints the three users once the window manager has done it.
    void minimiseDuringTheDump()
    {
        const QByteArray id = window().toLatin1();
        setDumpTool("export DISPLAY='" + server().display().toLocal8Bit() + "'\nxdotool windowminimize " + id
            + " || exit 1\nfor i in $(seq 100); do\n  xprop -id " + id + " WM_STATE | grep -q Iconic && exec cat '"
            + writeThreeUserDump().toLocal8Bit() + "'\n  sleep 0.05\ndone\nexit 1\n");
    }

    // The user minimises the window; returns once the program knows.
    void minimise()
    {
        ASSERT_TRUE(server().xdotool({ QStringLiteral("windowminimize"), window() }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state() == kIconic && form.isMinimized(); }, kSettleMs));
    }

    // The trace panel open: a load or a search then sets another width.
    void openTracePanel()
    {
        form.SetWidth(app::TraceOpenWidth);
        ASSERT_TRUE(QTest::qWaitFor([&] { return serverWidth() == app::Px(app::TraceOpenWidth - app::FrameWidth); }, kSettleMs));
    }
};

TEST_P(Minimised, StaysMinimisedAndComesBackAtTheWidthLastSet)
{
    ASSERT_NO_FATAL_FAILURE((this->*GetParam().run)());
    ASSERT_EQ(form.ListView2->ListItems().Count(), 3) << "the load did not list the three users";
    ASSERT_TRUE(testsupport::WindowManagerCaughtUp(server()));
    EXPECT_EQ(state(), kIconic);
    EXPECT_EQ(form.Width(), app::TraceClosedWidth);

    // The user restores it, as from a task bar.
    ASSERT_TRUE(server().xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window() }));
    const int width = app::Px(app::TraceClosedWidth - app::FrameWidth);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state() == kNormal && serverWidth() == width; }, kSettleMs))
        << "the window is " << state() << ", " << serverWidth() << " pixels wide, not " << width;
}

INSTANTIATE_TEST_SUITE_P(Display, Minimised,
    testing::Values(MinimisedCase { "DuringTheFirstDump", &Minimised::duringTheFirstDump },
        MinimisedCase { "DuringAReloadWithTheTracePanelOpen", &Minimised::duringAReloadWithTheTracePanelOpen },
        MinimisedCase { "BeforeASearchWithTheTracePanelOpen", &Minimised::beforeASearchWithTheTracePanelOpen },
        MinimisedCase { "FromTheStart", &Minimised::fromTheStart }),
    [](const testing::TestParamInfo<MinimisedCase>& info) { return std::string(info.param.name); });

} // namespace

// Under a window manager, a window the user minimised stays minimised
// through whatever the program does meanwhile (a load, a search), and comes
// back, when the user restores it, at the width the program last set.
#include "Form1Probe.h"
#include "FormOnScreen.h"
#include "ScriptedEcho.h"
#include "XWindowState.h"
#include "app/Twips.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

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
    // The user clicks into "Find By USERNAME" and types a letter while a
    // Reload's dump runs, then minimises the window. The click and the key
    // wait for the load's first yield; the program hears of the minimise
    // only after them, the window manager holding it minimised already.
    void aClickAndAKeyDuringAReload()
    {
        showWithThreeUsers();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isActiveWindow(); }, kSettleMs)) << "the window has not the keyboard";
        const QPoint box = onScreenRect(*form.Text1).center();
        minimiseDuringTheDump("mousemove " + QByteArray::number(box.x()) + ' ' + QByteArray::number(box.y()) + " click 1 key c");
        Form1Probe::Command1_Click(form);
        EXPECT_EQ(form.Text1->text(), QStringLiteral("c")) << "the click and the key were not handled in the load";
    }
    // "Close Trace" clicked while an echo blocks, then the window minimised:
    // the next yield runs the click.
    void closeTraceClickedDuringAnEcho()
    {
        showWithThreeUsers();
        auto echo = std::make_shared<testsupport::ScriptedEcho>();
        echo->script = { testsupport::Hop("127.0.0.5") };
        echo->missBlocksMs = 150;
        Form1Probe::setEchoService(form, echo);
        form.ListView2->selectionModel()->select(
            form.ListView2->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        bool done = false;
        echo->onSend = [&] {
            // After the first yield the panel is on the screen; the program
            // handles no event until this echo has ended.
            if (done || echo->requests.size() < 2)
                return;
            done = true;
            ASSERT_TRUE(waitBlocked([&] { return serverWidth() == app::Px(app::TraceOpenWidth - app::FrameWidth); }))
                << "the trace panel is not on the screen";
            const QPoint button = onScreenRect(*form.Command2).center();
            ASSERT_TRUE(server().xdotool({ QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
                QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("windowminimize"), window() }));
            ASSERT_TRUE(waitBlocked([&] { return state() == kIconic; })) << "the window manager did not minimise the window";
        };
        Form1Probe::mnuTrace_Click(form);
        ASSERT_TRUE(done) << "the trace ended before its second echo";
        EXPECT_EQ(form.Width(), app::TraceClosedWidth) << "the click on Close Trace was not handled in the trace";
    }

protected:
    // The dump tool has the window minimised, as the user does while it
    // runs (after the input given, as xdotool commands), and prints the
    // three users once the window manager has done it.
    void minimiseDuringTheDump(const QByteArray& inputBefore = {})
    {
        const QByteArray id = window().toLatin1();
        const QByteArray input = inputBefore.isEmpty() ? QByteArray() : "xdotool " + inputBefore + " || exit 1\n";
        setDumpTool("export DISPLAY='" + server().display().toLocal8Bit() + "'\n" + input + "xdotool windowminimize " + id
            + " || exit 1\nfor i in $(seq 100); do\n  xprop -id " + id + " WM_STATE | grep -q Iconic && exec cat '"
            + writeThreeUserDump().toLocal8Bit() + "'\n  sleep 0.05\ndone\nexit 1\n");
    }

    // The user minimises the window; returns once the program knows.
    void minimise()
    {
        ASSERT_TRUE(server().xdotool({ QStringLiteral("windowminimize"), window() }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state() == kIconic && form.isMinimized(); }, kSettleMs));
    }

    // Waits, handling no event of the program, as long as it blocks.
    template <typename Condition> static bool waitBlocked(Condition condition)
    {
        const QDeadlineTimer deadline(kSettleMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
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
    ASSERT_EQ(form.ListView1->ListItems().Count(), 3) << "the load did not list the three users";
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
        MinimisedCase { "FromTheStart", &Minimised::fromTheStart },
        MinimisedCase { "AfterAClickAndAKeyDuringAReload", &Minimised::aClickAndAKeyDuringAReload },
        MinimisedCase { "AfterCloseTraceClickedDuringAnEcho", &Minimised::closeTraceClickedDuringAnEcho }),
    [](const testing::TestParamInfo<MinimisedCase>& info) { return std::string(info.param.name); });

} // namespace

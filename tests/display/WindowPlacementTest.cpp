// The main window and the About box where the X server has them: sizes and
// frames read from the server itself, with and without a window manager.
#include "DisplayTest.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "XWindowFrame.h"
#include "app/Form1.h"
#include "app/Form2.h"
#include "app/Twips.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

using app::Form1;
using testsupport::FrameArea;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << " x " << size.height();
}
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.width() << " x " << rect.height() << " at " << rect.x() << ", " << rect.y();
}
QT_END_NAMESPACE

namespace {

// The server's answers come a little after the requests that change them.
constexpr int kSettleMs = 5000;

const QColor kFormGrey(224, 224, 224);

QPointF centre(const QRect& rect)
{
    return QPointF(rect.x() + rect.width() / 2.0, rect.y() + rect.height() / 2.0);
}

bool centredOn(const QRect& inner, const QRect& outer)
{
    const QPointF offset = centre(inner) - centre(outer);
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

std::string describe(const QRect& rect)
{
    std::ostringstream text;
    PrintTo(rect, &text);
    return text.str();
}

// The main window of the program, started as Main starts it, over the dump
// tool and its test database.
class OnScreen : public testsupport::DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sandbox.setEnv("WINSDMP_DIR", QByteArray(LORVANE_SOURCE_DIR "/tests/data/winsdmp"));
        platform::WriteRegString(
            os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("wins01"));
    }

    void TearDown() override
    {
        form.reset();
        DisplayTest::TearDown();
    }

    // Starts the window; under a window manager, returns once it is framed.
    void start(bool windowManager)
    {
        if (windowManager) {
            ASSERT_TRUE(server().startWindowManager()) << server().failure().toStdString();
        }
        form = std::make_unique<Form1>();
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_EQ(form->Label5->text(), QStringLiteral("2 entries")) << "the load did not list the test database";
        if (windowManager) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame() != area(); }, kSettleMs))
                << "the window manager put no frame around the main window";
        }
    }

    QRect area() const { return server().windowArea(form->winId()); }
    QRect frame() const { return FrameArea(server(), form->winId()); }

    // Waits until the server has the main window's inside at this size.
    bool waitForSize(const QSize& size) const
    {
        return QTest::qWaitFor([&] { return area().size() == size; }, kSettleMs);
    }

    // The menu bar's height: the design's client area lies below it.
    int menuBarHeight() const { return form->menuBar()->height(); }

    testsupport::Sandbox sandbox;
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<Form1> form;
};

struct Case {
    const char* name;
    bool windowManager;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class WithAndWithoutWindowManager : public OnScreen, public testing::WithParamInterface<Case> { };

// The box's frame, where the window manager put it, centred on the main
// window's frame: at two places of the main window, and so at more than one
// opening.
TEST_P(WithAndWithoutWindowManager, TheAboutBoxIsCentredOnTheMainWindowAtEveryOpening)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam().windowManager));
    for (const QPoint& at : { QPoint(160, 110), QPoint(470, 300) }) {
        form->move(at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame().topLeft() == at; }, kSettleMs))
            << "the main window is at " << describe(frame());
        const QRect owner = frame();

        std::optional<QRect> box;
        bool framed = false;
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<app::Form2*>(QApplication::activeModalWidget());
            if (!about)
                return;
            if (QTest::qWaitForWindowExposed(about)) {
                // The box may still be on its way to its place; where it
                // stands after the wait is checked below.
                const auto placed = [&] {
                    box = FrameArea(server(), about->winId());
                    return centredOn(*box, owner);
                };
                if (!QTest::qWaitFor(placed, kSettleMs))
                    placed();
                framed = *box != server().windowArea(about->winId());
            }
            about->close();
        });
        form->mnuAbout->trigger();
        ASSERT_TRUE(box.has_value()) << "no About box on screen";
        EXPECT_TRUE(centredOn(*box, owner)) << "box " << describe(*box) << ", main window " << describe(owner);
        EXPECT_EQ(framed, GetParam().windowManager);
    }
}

// Below the menu bar the client area holds the design's 381 x 381 pixels at
// either width, under a window manager too: the user panel's picture begins
// right under the menu bar, and the window ends one row below it.
TEST_P(WithAndWithoutWindowManager, TheClientAreaBelowTheMenuBarKeepsTheDesignSize)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam().windowManager));
    const QImage panel = QImage(QStringLiteral(":/assets/panel-user.bmp")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(panel.size(), QSize(380, 380));
    // The controls leave the panel's left edge uncovered.
    const QRect panelEdge(0, 0, 8, 380);

    for (const int twips : { app::TraceOpenWidth, app::TraceClosedWidth }) {
        SCOPED_TRACE(twips);
        const int width = app::Px(twips - app::FrameWidth);
        form->SetWidth(twips);
        EXPECT_TRUE(waitForSize(QSize(width, 381 + menuBarHeight()))) << "the server has " << describe(area());
        const QRect client = area().adjusted(0, menuBarHeight(), 0, 0);
        EXPECT_EQ(client.size(), QSize(width, 381));

        form->repaint();
        QGuiApplication::sync();
        const QImage screen = server().screenshot();
        ASSERT_FALSE(screen.isNull());
        EXPECT_EQ(testsupport::DifferentPixels(screen.copy(panelEdge.translated(client.topLeft())), panel.copy(panelEdge)), 0);
        // The one row below the panel is the window's own grey.
        EXPECT_EQ(screen.pixelColor(client.left(), client.bottom()).name(), kFormGrey.name());
    }
}

INSTANTIATE_TEST_SUITE_P(Display, WithAndWithoutWindowManager, testing::Values(Case { "bare", false }, Case { "openbox", true }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// With nothing to hold the window to its fixed size, a size given from
// outside sticks until the program sets its width again: a Reload, a key
// released in a search box and a click in the list each do, and each must
// bring back the design size. The input comes through the server.
class WithoutWindowManager : public OnScreen { };

TEST_F(WithoutWindowManager, ReloadASearchAndAListClickUndoAnOutsideResize)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    const QSize design(app::Px(app::TraceClosedWidth - app::FrameWidth), 381 + menuBarHeight());
    ASSERT_TRUE(waitForSize(design)) << "the server has " << describe(area());
    const QString window = QString::number(form->winId());
    const auto xdotool = [&](const QStringList& arguments) {
        const testsupport::ProgramResult run
            = testsupport::RunProgram(QStringLiteral("xdotool"), arguments, 10000, server().environment());
        EXPECT_EQ(run.exitCode, 0) << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString();
    };
    const auto click = [&](QWidget* control, QPoint at) {
        at = control->mapTo(form.get(), at);
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
            QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
    };

    const std::pair<const char*, std::function<void()>> handlers[] = {
        { "a click in the list", [&] { click(form->ListView2->viewport(), QPoint(20, 40)); } },
        { "a key released in a search box",
            [&] {
                click(form->Text2, form->Text2->rect().center());
                ASSERT_TRUE(QTest::qWaitFor([&] { return form->Text2->hasFocus(); }, kSettleMs));
                xdotool({ QStringLiteral("key"), QStringLiteral("Left") });
            } },
        { "Reload", [&] { click(form->Command1, form->Command1->rect().center()); } },
    };
    for (const auto& [name, handler] : handlers) {
        SCOPED_TRACE(name);
        xdotool({ QStringLiteral("windowsize"), window, QStringLiteral("800"), QStringLiteral("600") });
        ASSERT_TRUE(waitForSize(QSize(800, 600))) << "the server has " << describe(area());
        // The program has seen the new size too, as it would have by the
        // time a user acts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->size() == QSize(800, 600); }, kSettleMs));
        handler();
        EXPECT_TRUE(waitForSize(design)) << "the server has " << describe(area());
        // The program takes in the server's news of it before the next
        // resize, which could otherwise overtake it.
        QGuiApplication::sync();
    }
}

} // namespace

// Start-up on a real X server: while the first dump runs, the window is on
// the screen as it stands, with "Initialising", every control and the gauge.
#include "FormOnScreen.h"

#include <QFile>
#include <QLabel>
#include <QWindow>

namespace {

class FirstShow : public testsupport::FormOnScreen, public testing::WithParamInterface<testsupport::WindowManagerCase> { };

TEST_P(FirstShow, TheWindowIsOnScreenWithInitialisingWhileTheFirstDumpRuns)
{
    if (GetParam().windowManager) {
        ASSERT_TRUE(server().startWindowManager()) << server().failure().toStdString();
    }
    // The dump tool takes the screenshot: while it runs the load waits for
    // it, and nothing the window did not paint before can show.
    const QString shot = sandbox.path(QStringLiteral("during-dump.xwd"));
    setDumpTool(server().screenshotCommand(shot).toLocal8Bit() + '\n');

    // The runner's prompt for a server comes after the show, just before the
    // dump runs: there Qt's own rendering of the window is taken.
    QImage expected;
    QString status;
    dialogs.onPrompt = [&] {
        expected = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        status = form.Label4->text();
    };
    dialogs.answerNextPrompt(QStringLiteral("demo"));
    form.Show();

    ASSERT_EQ(status, QStringLiteral("Initialising"));
    const QImage screen = testsupport::XServer::readScreenshot(shot);
    ASSERT_FALSE(screen.isNull()) << "the dump tool took no screenshot";
    const QRect window = server().windowArea(form.winId());
    ASSERT_EQ(window.size(), expected.size());
    EXPECT_TRUE(showsAsPainted(screen.copy(window), expected, QStringLiteral("window")));
}

INSTANTIATE_TEST_SUITE_P(Display, FirstShow, testsupport::kBareAndOpenbox, testsupport::WindowManagerCaseName);

} // namespace

// A window that the server never exposes (here: started minimised under a
// window manager) holds start-up for a few seconds at most: the dump runs.
class NeverExposed : public testsupport::FormOnScreen { };

TEST_F(NeverExposed, TheFirstDumpRunsAllTheSame)
{
    ASSERT_TRUE(server().startWindowManager()) << server().failure().toStdString();
    const QString ran = sandbox.path(QStringLiteral("dump-ran"));
    setDumpTool("touch '" + ran.toLocal8Bit() + "'\n");
    bool exposed = true;
    dialogs.onPrompt = [&] { exposed = form.windowHandle()->isExposed(); };
    dialogs.answerNextPrompt(QStringLiteral("demo"));
    form.setWindowState(Qt::WindowMinimized);
    form.Show();

    EXPECT_FALSE(exposed) << "the window was shown after all: this test no longer tries what it names";
    EXPECT_TRUE(QFile::exists(ran));
}

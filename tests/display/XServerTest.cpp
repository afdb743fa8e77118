// The real-display helpers themselves: what a window paints is what the
// server's screenshot shows at the place the server gives for the window,
// with and without a window manager.
#include "DisplayTest.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cerrno>
#include <csignal>

namespace {

// A window in four coloured quarters, so that a picture shifted, mirrored or
// with its channels swapped does not pass.
class Quarters final : public QWidget {
public:
    Quarters() { setFixedSize(120, 80); }

    static QImage expected()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        QPainter painter(&image);
        paint(painter);
        return image;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paint(painter);
    }

private:
    static void paint(QPainter& painter)
    {
        painter.fillRect(0, 0, 60, 40, QColor(200, 30, 40));
        painter.fillRect(60, 0, 60, 40, QColor(20, 180, 60));
        painter.fillRect(0, 40, 60, 40, QColor(30, 50, 220));
        painter.fillRect(60, 40, 60, 40, QColor(250, 240, 10));
    }
};

struct Case {
    const char* name;
    bool windowManager;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class Screenshot : public testsupport::DisplayTest, public testing::WithParamInterface<Case> { };

TEST_P(Screenshot, ShowsWhatTheWindowPaintedWhereTheServerPlacedIt)
{
    if (GetParam().windowManager) {
        ASSERT_TRUE(server().startWindowManager()) << server().failure().toStdString();
    }
    Quarters window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    QGuiApplication::sync();

    const QRect area = server().windowArea(window.winId());
    ASSERT_EQ(area.size(), QSize(120, 80));
    const QImage screen = server().screenshot();
    ASSERT_EQ(screen.size(), server().screenSize());
    EXPECT_EQ(testsupport::DifferentPixels(screen.copy(area), Quarters::expected()), 0);
    server().stopWindowManager();
}

INSTANTIATE_TEST_SUITE_P(Display, Screenshot, testing::Values(Case { "bare", false }, Case { "openbox", true }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(XServerHelper, EndsItsServerWhenItGoes)
{
    pid_t server = -1;
    {
        testsupport::XServer own(QSize(320, 200));
        if (own.xvfbMissing())
            GTEST_SKIP() << own.failure().toStdString();
        ASSERT_TRUE(own.running()) << own.failure().toStdString();
        server = own.serverProcess();
        ASSERT_GT(server, 0);
        EXPECT_EQ(own.screenshot().size(), QSize(320, 200));
    }
    // Ended and waited for: no such process any more. (Its display number may
    // already serve another test's server.)
    errno = 0;
    EXPECT_EQ(kill(server, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace

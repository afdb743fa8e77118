// What a handler or a yield leaves on a real X server: a list that a handler
// repaints is on the screen when the handler returns, and a yield puts the
// whole window on the screen as it stands, with no later frame needed.
#include "Form1Probe.h"
#include "FormOnScreen.h"
#include "platform/OnScreen.h"

#include <QLabel>
#include <QLineEdit>

using app::Form1Probe;

namespace {

using Repaint = testsupport::LoadedFormOnScreen;

TEST_P(Repaint, ASearchShowsItsListBeforeTheHandlerReturns)
{
    // No event is handled between the key release and the screenshot.
    form.Text2->setText(QStringLiteral("WS-B"));
    Form1Probe::Text2_KeyUp(form);
    ASSERT_EQ(form.ListView2->ListItems().Count(), 1);
    EXPECT_TRUE(showsAsPainted(onScreen(*form.ListView2), painted(*form.ListView2), QStringLiteral("user list")));
}

TEST_P(Repaint, AYieldLeavesTheWindowOnScreenAsItStands)
{
    // What a load changes between two yields: the status, the gauge and the
    // rows of the list (here added without a repaint of their own).
    form.Label4->setText(QStringLiteral("Matching Entries"));
    Form1Probe::UpdateGauge(form, *form.Picture4, *form.Picture3, 40);
    for (const char* name : { "DAVE", "ERIN" })
        form.ListView2->ListItems().Add(QString::fromLatin1(name)).SetSubItems(2, QStringLiteral("127.0.0.9"));

    platform::DoEvents();
    const QRect window = server().windowArea(form.winId());
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(showsAsPainted(server().screenshot().copy(window), form.grab().toImage().convertToFormat(QImage::Format_RGB32),
        QStringLiteral("window")));
}

INSTANTIATE_TEST_SUITE_P(Display, Repaint, testsupport::kBareAndOpenbox, testsupport::WindowManagerCaseName);

} // namespace

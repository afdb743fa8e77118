// What the window shows while the dump of a load runs: the runner's prompt
// for a server (no setting is stored) opens at exactly that moment.
#include "Form1Probe.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "app/Twips.h"

#include <QLabel>

#include <gtest/gtest.h>

using app::Form1;

namespace {

struct Seen {
    bool visible = false;
    int width = 0;
    QString status;
    int masterRows = -1;
    int visibleRows = -1;
};

class WhileTheDumpRuns : public testing::Test {
protected:
    WhileTheDumpRuns()
    {
        dialogs.onPrompt = [this] {
            seen.visible = form.isVisible();
            seen.width = form.Width();
            seen.status = form.Label4->text();
            seen.masterRows = form.ListView1->ListItems().Count();
            seen.visibleRows = form.ListView2->ListItems().Count();
        };
    }

    testsupport::Sandbox sandbox;
    testsupport::ScriptedDialogs dialogs;
    Form1 form;
    Seen seen;
};

TEST_F(WhileTheDumpRuns, TheFirstShowIsNarrowWithInitialising)
{
    form.Show();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.width, app::TraceClosedWidth);
    EXPECT_EQ(seen.status, QStringLiteral("Initialising"));
}

TEST_F(WhileTheDumpRuns, ReloadEmptiesBothListsAtOnceAndClosesTheTracePanel)
{
    form.Show();
    // Rows from an earlier load, and the trace panel open.
    form.ListView1->ListItems().Add(QStringLiteral("ALICE"));
    form.ListView2->ListItems().Add(QStringLiteral("ALICE"));
    form.SetWidth(app::TraceOpenWidth);

    app::Form1Probe::Command1_Click(form);
    EXPECT_EQ(seen.masterRows, 0);
    EXPECT_EQ(seen.visibleRows, 0);
    EXPECT_EQ(seen.width, app::TraceClosedWidth);
    EXPECT_EQ(seen.status, QStringLiteral("Initialising"));
}

} // namespace

// A trace on a real X server, against an echo service that blocks like the
// system's: after every yield the window is on the screen as it stands, so
// each row (and what a handler run in the yield changed) shows while the next
// echo blocks.
#include "Form1Probe.h"
#include "FormOnScreen.h"
#include "ScriptedEcho.h"

#include <QHeaderView>
#include <QTest>

using app::Form1Probe;

namespace {

class TraceOnScreen : public testsupport::LoadedFormOnScreen {
protected:
    void SetUp() override
    {
        LoadedFormOnScreen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        echo = std::make_shared<testsupport::ScriptedEcho>();
        // A silent router after the first hop: the trace ends at its fifth
        // unanswered echo, each of which blocks for its (shortened) time-out.
        echo->script = { testsupport::Hop("127.0.0.5") };
        echo->missBlocksMs = 150;
        Form1Probe::setEchoService(form, echo);
        form.ListView2->selectionModel()->select(
            form.ListView2->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::shared_ptr<testsupport::ScriptedEcho> echo;
};

TEST_P(TraceOnScreen, EveryRowAddedBeforeAYieldIsOnScreenWhileTheNextEchoBlocks)
{
    std::vector<int> rowsSeen;
    echo->onSend = [&] {
        const size_t echoNumber = echo->requests.size();
        // No yield comes before the first echo.
        if (echoNumber == 1)
            return;
        rowsSeen.push_back(form.lvwTrace->ListItems().Count());
        EXPECT_TRUE(showsAsPainted(
            onScreen(*form.lvwTrace), painted(*form.lvwTrace), QStringLiteral("trace list during echo %1").arg(echoNumber)));
    };
    Form1Probe::mnuTrace_Click(form);

    // One hop row, then a "*" row per unanswered echo: each was on the screen
    // during the echo after it.
    EXPECT_EQ(rowsSeen, (std::vector<int> { 1, 2, 3, 4, 5 })) << echo->log.join(QLatin1Char(' ')).toStdString() << " target "
                                                              << form.ListView2->SelectedItem().SubItems(2).toStdString();
    EXPECT_EQ(form.lvwTrace->ListItems().Item(form.lvwTrace->ListItems().Count()).Text(), QStringLiteral("Cancelled"));
}

TEST_P(TraceOnScreen, AColumnClickInAYieldIsOnScreenBeforeTheNextEchoEnds)
{
    QHeaderView* const header = form.ListView2->header();
    const QPoint workstation(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    bool clicked = false;
    bool seen = false;
    echo->onSend = [&] {
        const size_t echoNumber = echo->requests.size();
        if (clicked && !seen) {
            // The click was handled in the yield before this echo.
            seen = true;
            EXPECT_EQ(form.ListView2->SortKey(), 1);
            EXPECT_TRUE(showsAsPainted(
                onScreen(*form.ListView2), painted(*form.ListView2), QStringLiteral("user list during echo %1").arg(echoNumber)));
        }
        if (echoNumber == 2) {
            // A click that arrives while this echo blocks: the next yield runs it.
            QMetaObject::invokeMethod(
                &form,
                [&] {
                    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, workstation);
                    clicked = true;
                },
                Qt::QueuedConnection);
        }
    };
    const QString before = form.ListView2->ListItems().Item(1).Text();
    Form1Probe::mnuTrace_Click(form);

    ASSERT_TRUE(seen) << "the click was not handled during the trace";
    // Sorted by workstation now: WS-A's user first.
    EXPECT_EQ(before, QStringLiteral("ALICE"));
    EXPECT_EQ(form.ListView2->ListItems().Item(1).Text(), QStringLiteral("BOB"));
}

INSTANTIATE_TEST_SUITE_P(Display, TraceOnScreen, testsupport::kBareAndOpenbox, testsupport::WindowManagerCaseName);

} // namespace

// With no window manager to give it the keyboard, the window takes it
// itself: when it starts, and again whenever a box it opened has closed. The
// user's keys work its menus, as where a window manager activates a window.
#include "FormOnScreen.h"
#include "XWindowState.h"
#include "app/Form2.h"
#include "app/WidgetDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr int kSettleMs = 5000;

class StartedWithoutWindowManager : public testsupport::FormOnScreen {
protected:
    // From now on, every box that opens is handed to `answer` once it has
    // the keyboard; About boxes are counted.
    void answerBoxes(std::function<void(QWidget& box)> answer)
    {
        m_answer = std::move(answer);
        m_watch.setInterval(20);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* const box = QApplication::activeModalWidget();
            // A box answered is not answered again, and keys typed before a
            // box has the keyboard would go elsewhere.
            if (box == nullptr || box == m_answered.data() || !box->isActiveWindow())
                return;
            m_answered = box;
            if (qobject_cast<app::Form2*>(box) != nullptr)
                ++aboutBoxes;
            m_answer(*box);
        });
        m_watch.start();
    }

    // Types into whatever has the keyboard, as a user types.
    bool type(const QStringList& keys) { return server().xdotool(QStringList { QStringLiteral("key") } + keys); }
    bool altAThenA() { return type({ QStringLiteral("alt+a"), QStringLiteral("a") }); }

    int aboutBoxes = 0;

private:
    QTimer m_watch;
    QPointer<QWidget> m_answered;
    std::function<void(QWidget&)> m_answer;
};

TEST_F(StartedWithoutWindowManager, AltAThenAOpensTheAboutBox)
{
    showWithThreeUsers();
    ASSERT_EQ(form.ListView2->ListItems().Count(), 3) << "the load did not list the three users";

    answerBoxes([](QWidget& box) { box.close(); });
    ASSERT_TRUE(altAThenA());
    EXPECT_TRUE(QTest::qWaitFor([&] { return aboutBoxes == 1; }, kSettleMs)) << "no About box";
    EXPECT_EQ(form.Text1->text(), QString()) << "the keys reached a search box as text";
}

TEST_F(StartedWithoutWindowManager, AfterTheFailingFirstLoadsBoxIsAnsweredWithReturn)
{
    // Real boxes: the prompt for the server, then the load's failure.
    app::WidgetDialogs real;
    os::SetDialogProvider(&real);
    setDumpTool("true\n");
    QStringList boxes;
    answerBoxes([&](QWidget& box) {
        if (auto* prompt = qobject_cast<QInputDialog*>(&box)) {
            boxes << prompt->windowTitle();
            EXPECT_TRUE(server().xdotool({ QStringLiteral("type"), QStringLiteral("demo") }));
            EXPECT_TRUE(type({ QStringLiteral("Return") }));
        } else if (auto* message = qobject_cast<QMessageBox*>(&box)) {
            boxes << message->text().section(QLatin1Char(','), 0, 0);
            EXPECT_TRUE(type({ QStringLiteral("Return") }));
        } else {
            box.close();
        }
    });
    form.Show();
    os::SetDialogProvider(&dialogs);
    ASSERT_EQ(boxes.join(QStringLiteral(" | ")).toStdString(), "Lorvane by Quorvel Software | No file found");
    ASSERT_EQ(form.Label4->text(), QStringLiteral("Error"));

    ASSERT_TRUE(altAThenA());
    EXPECT_TRUE(QTest::qWaitFor([&] { return aboutBoxes == 1; }, kSettleMs)) << "no About box";
}

TEST_F(StartedWithoutWindowManager, AfterTheAboutBoxIsClosedThroughItsCloseRequest)
{
    showWithThreeUsers();
    ASSERT_EQ(form.ListView2->ListItems().Count(), 3) << "the load did not list the three users";

    answerBoxes([&](QWidget& box) {
        // The first closes as its title bar's close button closes it under
        // a window manager; the second ends the test.
        if (aboutBoxes == 1)
            EXPECT_TRUE(testsupport::SendCloseRequest(server(), box.winId()));
        else
            box.close();
    });
    ASSERT_TRUE(altAThenA());
    ASSERT_TRUE(QTest::qWaitFor([&] { return aboutBoxes == 1 && QApplication::activeModalWidget() == nullptr; }, kSettleMs))
        << "the About box did not open and close";
    ASSERT_TRUE(altAThenA());
    EXPECT_TRUE(QTest::qWaitFor([&] { return aboutBoxes == 2; }, kSettleMs)) << "no second About box";
}

} // namespace

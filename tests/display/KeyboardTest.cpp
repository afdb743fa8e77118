// With no window manager to give it the keyboard, the started window takes
// it itself: the user's first keys work its menus, as where a window manager
// activates a new window.
#include "FormOnScreen.h"
#include "app/Form2.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kSettleMs = 5000;

class StartedWithoutWindowManager : public testsupport::FormOnScreen { };

TEST_F(StartedWithoutWindowManager, AltAThenAOpensTheAboutBox)
{
    showWithThreeUsers();
    ASSERT_EQ(form.ListView2->ListItems().Count(), 3) << "the load did not list the three users";

    bool opened = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* about = qobject_cast<app::Form2*>(QApplication::activeModalWidget())) {
            opened = true;
            about->close();
        }
    });
    watch.start();
    // Typed into whatever has the keyboard, as a user types.
    ASSERT_TRUE(server().xdotool({ QStringLiteral("key"), QStringLiteral("alt+a"), QStringLiteral("a") }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, kSettleMs)) << "no About box";
    EXPECT_EQ(form.Text1->text(), QString()) << "the keys reached a search box as text";
}

} // namespace

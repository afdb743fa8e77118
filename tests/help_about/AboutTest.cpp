// The About box: shown modal over the main window, and its link.
#include "FakeOpener.h"
#include "app/Form1.h"
#include "app/Form2.h"
#include "app/PictureBox.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

using app::Form2;
using helptest::FakeOpener;

namespace {

// Counts the mouse presses that reach a widget.
class PressCounter final : public QObject {
public:
    // Installs itself as an event filter on the widget and keeps no pointer to it.
    explicit PressCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress;
        // Returns false so the press still reaches the widget after being counted.
        return false;
    }
    int presses = 0;
};

class About : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed start place and a wait for exposure, so geometry checks use the window where the
        // server actually shows it.
        form.move(150, 120);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Chooses "&About" and runs `whileOpen` on the box while the menu
    // command waits for it; then closes the box through its title bar.
    void chooseAbout(const std::function<void(Form2&)>& whileOpen)
    {
        bool ran = false;
        // The zero-delay timer fires only once an event loop runs; here that is the loop the menu
        // command runs while the modal box is open. The lambda captures `ran` by reference, which
        // the checks below rely on trigger() outliving.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<Form2*>(QApplication::activeModalWidget());
            ran = true;
            EXPECT_NE(box, nullptr) << "no modal About box";
            if (!box)
                return;
            whileOpen(*box);
            box->close();
        });
        form.mnuAbout->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the menu command returned before the box closed";
    }

    testsupport::ScriptedDialogs dialogs;
    app::Form1 form;
};

TEST_F(About, IsAFixedDialogOfItsOwnOverTheMainWindow)
{
    chooseAbout([this](Form2& box) {
        EXPECT_EQ(box.windowTitle(), "Lorvane - About");
        EXPECT_EQ(box.size(), QSize(262, 332));
        // Equal minimum and maximum sizes mean the box cannot be resized.
        EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "resizable";
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box.windowType(), Qt::Dialog);
        EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(box.windowFlags() & Qt::WindowCloseButtonHint);
        // A dialog window that belongs to the main window gets no taskbar
        // button of its own.
        ASSERT_NE(box.windowHandle(), nullptr);
        EXPECT_EQ(box.windowHandle()->transientParent(), form.windowHandle());
        const QPoint offset = box.frameGeometry().center() - form.frameGeometry().center();
        // Within one pixel, to allow for halving an odd size difference.
        EXPECT_LE(offset.manhattanLength(), 1) << "not centred over the main window";
    });
}

TEST_F(About, EveryOpeningIsCentredWhereTheMainWindowIsThen)
{
    for (const QPoint& at : { QPoint(150, 120), QPoint(420, 260), QPoint(40, 30) }) {
        form.move(at);
        // A move may take effect later on a real display, so the test waits for the frame to
        // arrive before opening the box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == at; }));
        chooseAbout([&](Form2& box) {
            const QPoint offset = box.frameGeometry().center() - form.frameGeometry().center();
            EXPECT_LE(offset.manhattanLength(), 1) << "main window at " << at.x() << ", " << at.y();
        });
    }
}

TEST_F(About, TheMainWindowTakesNoInputWhileItIsOpen)
{
    PressCounter counter(form.Text1);
    // Text1's centre in form coordinates, since the click is sent to the form's window.
    const QPoint onText1 = form.Text1->mapTo(&form, form.Text1->rect().center());
    // The same press reaches the search box when no box is open.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, onText1);
    ASSERT_EQ(counter.presses, 1);

    chooseAbout([&](Form2&) {
        // The same click while the box is open must not reach Text1, because the box is
        // application-modal.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, onText1);
        EXPECT_EQ(counter.presses, 1);
    });
}

TEST_F(About, EscAndEnterDoNotCloseIt)
{
    chooseAbout([](Form2& box) {
        for (Qt::Key key : { Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter }) {
            QTest::keyClick(&box, key);
            EXPECT_TRUE(box.isVisible()) << "closed by key " << key;
        }
    });
}

TEST_F(About, WritesTheVersionLineAtEveryOpening)
{
    chooseAbout([](Form2& box) {
        EXPECT_EQ(box.Label1->text(), "Quorvel Software : Lorvane : Version 1.0.42");
        // Overwriting the label lets the second opening show that the line is written again rather
        // than kept.
        box.Label1->setText(QStringLiteral("left over"));
    });
    chooseAbout([](Form2& box) { EXPECT_EQ(box.Label1->text(), "Quorvel Software : Lorvane : Version 1.0.42"); });
}

struct Placement {
    const char* control;
    QRect geometry; // pixels, relative to the parent
};

TEST_F(About, ControlsSitWhereTheDesignPutsThem)
{
    chooseAbout([](Form2& box) {
        // Geometries are in the parent's coordinates; Label12 lies inside Picture3, so its
        // rectangle is measured from Picture3.
        const Placement placements[] = { { "Picture1", { 0, 0, 265, 84 } }, { "Label1", { 8, 88, 249, 17 } },
            { "Label2", { 0, 112, 257, 25 } }, { "Picture3", { 0, 144, 263, 189 } }, { "Label12", { 8, 168, 241, 17 } } };
        for (const Placement& placement : placements) {
            auto* control = box.findChild<QWidget*>(QString::fromLatin1(placement.control));
            ASSERT_NE(control, nullptr) << placement.control;
            EXPECT_EQ(control->geometry(), placement.geometry) << placement.control;
        }
        EXPECT_EQ(box.Label12->parentWidget(), box.Picture3);
        // The title picture fills the inside of its two-pixel border.
        EXPECT_EQ(box.Picture1->contentsRect(), QRect(2, 2, 261, 80));
        EXPECT_EQ(box.Picture1->pixmap().size(), QSize(261, 80));
        EXPECT_EQ(box.Picture3->picture().size(), QSize(263, 189));
        EXPECT_FALSE(box.Label2->text().isEmpty());
    });
}

TEST_F(About, TheLinkIsBlueUnderlinedWithAPointingHand)
{
    chooseAbout([](Form2& box) {
        EXPECT_EQ(box.Label12->text(), "https://lorvane.example.org/");
        EXPECT_TRUE(box.Label12->font().underline());
        EXPECT_EQ(box.Label12->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_EQ(box.Label12->palette().color(QPalette::Window), QColor(224, 224, 224));
        const QCursor cursor = box.Label12->cursor();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        // The link uses its own 32 x 32 bitmap cursor, with the hot spot at (12, 1).
        EXPECT_EQ(cursor.hotSpot(), QPoint(12, 1));
    });
}

TEST_F(About, AClickOnTheLinkOpensTheAddressWithoutItsFinalSlash)
{
    FakeOpener opener;
    chooseAbout([&](Form2& box) {
        QTest::mouseClick(box.Label12, Qt::LeftButton);
        // One click gives exactly one shell request. It is owned by the About box's window and
        // asks to open the address with its trailing slash dropped.
        ASSERT_EQ(opener.requests.size(), 1u);
        const os::ShellRequest& request = opener.requests.front();
        EXPECT_EQ(request.owner, static_cast<os::HWND>(box.winId()));
        EXPECT_EQ(request.operation, "open");
        EXPECT_EQ(request.file, "https://lorvane.example.org");
        EXPECT_EQ(request.parameters, "1");
        EXPECT_EQ(request.directory, "1");
        EXPECT_EQ(request.showCmd, 1);
        // Waits for the one start while the box is still open; the click leaves the box visible.
        EXPECT_TRUE(opener.waitForStarts(1));
        EXPECT_TRUE(box.isVisible());
    });
    EXPECT_EQ(opener.starts(), QStringList { "[https://lorvane.example.org]" });
}

TEST_F(About, WithNoBrowserTheLinkBringsNoMessage)
{
    // Here the opener is built with false. The click still produces one request, and the
    // ScriptedDialogs list of shown dialogs must stay empty.
    FakeOpener noOpener(false);
    chooseAbout([&](Form2& box) {
        QTest::mouseClick(box.Label12, Qt::LeftButton);
        EXPECT_EQ(noOpener.requests.size(), 1u);
        EXPECT_TRUE(box.isVisible());
    });
    EXPECT_TRUE(dialogs.shown.empty());
}

} // namespace

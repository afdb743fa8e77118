/*
 * Checks the main window just after it is first shown: where each control sits, its captions and
 * starting texts, the two widths of the trace panel, the window flags, the menus and the tab
 * order. One more test draws the row count under a changed application palette. In the fixture,
 * members are built in the order they are declared, so the Sandbox and ScriptedDialogs exist
 * before the Form1 is made and shown.
 */
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "app/Twips.h"
#include "os/Environment.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <limits>

#include <gtest/gtest.h>

using app::Form1;
using app::Px;

namespace {

// The window as the user first sees it, with the real program folder.
class MainWindow : public testing::Test {
protected:
    // Show runs in the constructor body, after every member is built, so each test starts with the
    // window already on screen.
    MainWindow() { form.Show(); }

    // Searches all of the form's descendants by object name. A missing name adds a non-fatal
    // failure that carries the name, and null is still returned.
    QWidget* control(const char* name) const
    {
        auto* widget = form.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    testsupport::Sandbox sandbox;
    testsupport::ScriptedDialogs dialogs;
    Form1 form;
};

// A control's designed place. All four numbers are twips in the parent's coordinates, the same
// coordinates geometry() reports.
struct Placement {
    const char* name;
    int left, top, width, height; // twips, relative to the parent
};

TEST_F(MainWindow, EveryControlSitsAtItsDesignedPlace)
{
    // Picture3 and Picture4 share one place. Picture2 (left 5760) and ListView1 (top 5760) begin
    // past the 5715-twip central widget checked below, so at this width both lie outside the
    // client area.
    const Placement table[] = {
        { "Picture1", 0, 0, 5700, 5700 },
        { "Label1", 120, 360, 1575, 255 },
        { "Label2", 1800, 360, 2055, 255 },
        { "Label3", 3960, 360, 1575, 255 },
        { "Text1", 120, 600, 1575, 375 },
        { "Text2", 1800, 600, 2055, 375 },
        { "Text3", 3960, 600, 1575, 375 },
        { "ListView2", 120, 1080, 5415, 3375 },
        { "Label4", 120, 4560, 2535, 375 },
        { "Picture3", 3480, 4560, 2055, 375 },
        { "Picture4", 3480, 4560, 2055, 375 },
        { "Command1", 1920, 5040, 1695, 375 },
        { "Label5", 3720, 5160, 1815, 255 },
        { "Picture2", 5760, 0, 4530, 5685 },
        { "lvwTrace", 120, 240, 4335, 4935 },
        { "Command2", 1800, 5280, 975, 255 },
        { "ListView1", 120, 5760, 10095, 3015 },
    };
    for (const Placement& p : table) {
        // One EXPECT line serves every row, so the trace tags each failure with the control it
        // came from.
        SCOPED_TRACE(p.name);
        EXPECT_EQ(control(p.name)->geometry(), QRect(Px(p.left), Px(p.top), Px(p.width), Px(p.height)));
    }
    // The client area is 5715 twips square, 15 more than Picture1's 5700 on each side.
    EXPECT_EQ(form.centralWidget()->size(), QSize(Px(5715), Px(5715)));
}

TEST_F(MainWindow, CaptionsAndStartingTexts)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lorvane"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Find By USERNAME"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Find By COMPUTERNAME"));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("Find By IP ADDRESS"));
    EXPECT_EQ(form.Command1->text(), QStringLiteral("Reload"));
    EXPECT_EQ(form.Command2->text(), QStringLiteral("Close Trace"));
    for (QLineEdit* box : { form.Text1, form.Text2, form.Text3 }) {
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(box->maxLength(), std::numeric_limits<int>::max()); // no limit of ours
    }
    // The form's own Window colour is fixed at (224, 224, 224); it is not taken from the
    // application palette.
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_TRUE(form.Label4->font().bold());
    EXPECT_TRUE(form.Command1->font().bold());
}

// The system's palette for as long as it is in scope.
class SystemPalette final {
public:
    // Keeps the application palette before replacing it, so the destructor can restore it even
    // when a test fails part way. Copying is deleted so two objects never restore the same
    // palette.
    explicit SystemPalette(const QPalette& palette)
        : m_saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~SystemPalette() { QApplication::setPalette(m_saved); }
    SystemPalette(const SystemPalette&) = delete;
    SystemPalette& operator=(const SystemPalette&) = delete;

private:
    QPalette m_saved;
};

// The row count is drawn in the system's button colours, which the test
// makes unlike any colour of the window's own.
TEST(MainWindowColours, TheRowCountShowsTheSystemsButtonColours)
{
    // Only Button and ButtonText change; every other role keeps the palette the platform gave.
    QPalette system = QApplication::palette();
    const QColor face(20, 110, 190);
    const QColor text(250, 230, 0);
    system.setColor(QPalette::Button, face);
    system.setColor(QPalette::ButtonText, text);
    // Locals are destroyed in reverse order: the form goes first and the palette is restored last.
    // The form is also built after the change, so it starts with the new colours.
    const SystemPalette palette(system);
    testsupport::Sandbox sandbox;
    Form1 form;
    form.Label5->setText(QStringLiteral("1234 entries"));

    // grab renders the label into a pixmap. Both corner pixels must show the button face, and at
    // least one pixel must show exactly the text colour. Comparing name() compares #rrggbb and
    // ignores alpha.
    const QImage shot = form.Label5->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0).name(), face.name());
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1).name(), face.name());
    int textPixels = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            textPixels += shot.pixelColor(x, y) == text;
    }
    EXPECT_GT(textPixels, 0) << "no pixel in the button-text colour";
}

TEST_F(MainWindow, EveryCaptionFitsItsControl)
{
    // A caption fits when its advance in the control's own font is at most the control's width.
    // Frames and margins are not counted.
    auto fits = [](QWidget* widget, const QString& text) {
        return QFontMetrics(widget->font()).horizontalAdvance(text) <= widget->width();
    };
    for (QLabel* label : { form.Label1, form.Label2, form.Label3 })
        EXPECT_TRUE(fits(label, label->text())) << label->text().toStdString();
    // Label4 must hold every status the load passes through, not only the text it shows now.
    for (const char* status : { "Initialising", "Loading Entries", "Matching Entries", "Removing Duplicates", "Ready", "Error" })
        EXPECT_TRUE(fits(form.Label4, QString::fromLatin1(status))) << status;
    EXPECT_TRUE(fits(form.Command1, form.Command1->text()));
    EXPECT_TRUE(fits(form.Command2, form.Command2->text()));
}

TEST_F(MainWindow, WidthSwitchesBetweenTheTwoViewsAndNothingElseChanges)
{
    // The height is read once and checked after each switch, so only the width may change.
    // Picture2 starts at 5760 and is 4530 wide, so it ends at 10290, exactly the wide client
    // width.
    const int height = form.height();
    EXPECT_EQ(form.Width(), app::TraceClosedWidth);
    EXPECT_EQ(form.centralWidget()->width(), Px(5715));
    // The trace panel lies beyond the right edge while the window is narrow.
    EXPECT_GE(form.Picture2->x(), form.centralWidget()->width());

    form.SetWidth(app::TraceOpenWidth);
    EXPECT_EQ(form.Width(), app::TraceOpenWidth);
    EXPECT_EQ(form.centralWidget()->width(), Px(10290));
    EXPECT_EQ(form.Picture2->geometry().right() + 1, form.centralWidget()->width());
    EXPECT_EQ(form.height(), height);

    form.SetWidth(app::TraceClosedWidth);
    EXPECT_EQ(form.Width(), app::TraceClosedWidth);
    EXPECT_EQ(form.height(), height);
}

TEST_F(MainWindow, TheUserCannotResizeOrMaximiseButCanMinimise)
{
    // Equal minimum and maximum sizes pin the window's size. The flags drop only the maximise
    // button.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(MainWindow, TheMasterListIsNeverSeenAtEitherWidth)
{
    // At both widths ListView1 has no visible region and starts at or below the central widget's
    // bottom edge (top 5760 against a height of 5715).
    for (int width : { app::TraceClosedWidth, app::TraceOpenWidth }) {
        form.SetWidth(width);
        EXPECT_TRUE(form.ListView1->visibleRegion().isEmpty()) << width;
        EXPECT_GE(form.ListView1->y(), form.centralWidget()->height());
    }
}

TEST_F(MainWindow, MenuBarShowsConfigurationAndAboutOnly)
{
    QStringList bar;
    // Only the two top-level entries are on the bar. mnuTools and mnuT hold their actions but stay
    // hidden.
    for (QAction* action : form.menuBar()->actions())
        bar << action->text();
    EXPECT_EQ(bar, (QStringList { QStringLiteral("&Configuration"), QStringLiteral("&About") }));

    QStringList about;
    for (QAction* action : form.mnuAboutx->actions())
        about << action->text();
    EXPECT_EQ(about, (QStringList { QStringLiteral("&Help"), QStringLiteral("&About") }));

    QStringList tools;
    for (QAction* action : form.mnuTools->actions())
        tools << action->text();
    EXPECT_EQ(tools, (QStringList { QStringLiteral("&Ping"), QStringLiteral("&Send Message"), QStringLiteral("&Trace Route") }));
    EXPECT_EQ(form.mnuT->actions().size(), 1);
    EXPECT_EQ(form.mnuTelnet->text(), QStringLiteral("&Telnet"));
    EXPECT_FALSE(form.mnuTools->isVisible());
    EXPECT_FALSE(form.mnuT->isVisible());
}

TEST_F(MainWindow, TabOrderFollowsTheDesign)
{
    QStringList order;
    // Starting at Command1, the loop follows the focus chain and skips widgets that take no focus
    // or are hidden within the form. Command2 and lvwTrace still count while the panel lies past
    // the right edge, because isVisibleTo looks at shown flags, not at position.
    QWidget* widget = form.Command1;
    for (int i = 0; i < 7; ++i) {
        order << widget->objectName();
        widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(&form))
            widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order,
        (QStringList { QStringLiteral("Command1"), QStringLiteral("Text3"), QStringLiteral("Text2"), QStringLiteral("Text1"),
            QStringLiteral("Command2"), QStringLiteral("ListView2"), QStringLiteral("lvwTrace") }));
}

} // namespace

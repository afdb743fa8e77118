// The user list in the window: a load from the dump, the search boxes, the
// column clicks and the mouse on the list.
#include "CaseName.h"
#include "Form1Probe.h"
#include "PidfdDenial.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "app/GaugeMark.h"
#include "app/Twips.h"
#include "os/Dialogs.h"
#include "os/Environment.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

using app::Form1;
using app::Form1Probe;

namespace {

const QString kNoDump = QStringLiteral("No file found, please check the following:\r\n\r\n*Your WINS Server address\r\n"
                                       "*You have the Windows NT Server Resource Kit installed\r\n"
                                       "*The location of the Windows NT Server Resource Kit is\r\n"
                                       "  entered into your path statement");

QByteArray dumpLine(const char* name, int type, const char* address)
{
    QByteArray padded(name);
    padded = padded.leftJustified(15, ' ');
    return "1,\"" + padded + "\"," + QByteArray::number(type) + ",1,1,0,0,0,1,1,64," + address + ",WINS01\r\n";
}

// Users, their computers, and each computer's own messenger name.
const QByteArray kDump = "WINS database\r\n" + dumpLine("CAROL", 3, "10.0.0.3") + dumpLine("alice", 3, "10.0.0.1")
    + dumpLine("BOB", 3, "10.0.0.2") + dumpLine("PC-B", 3, "10.0.0.2") + dumpLine("PC-A", 0, "10.0.0.1")
    + dumpLine("PC-B", 0, "10.0.0.2") + dumpLine("ALAN", 3, "10.0.0.10") + dumpLine("PC-C", 0, "10.0.0.10")
    + dumpLine("BETTY", 3, "10.0.0.9");

using Row = std::array<QString, 3>;

} // namespace

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << " x " << size.height();
}
QT_END_NAMESPACE

namespace {

class UserList : public testing::Test {
protected:
    UserList() { form.Show(); }

    // The load from the reading of the dump on, over a dump the test wrote.
    void loadDump(const QByteArray& dump)
    {
        testsupport::writeFile(form.TempFolder() + QStringLiteral("/WINS.TXT"), dump);
        form.DumpFinished = true;
        Form1Probe::ShowDump(form);
    }

    std::vector<Row> shown() const
    {
        std::vector<Row> rows;
        for (int i = 1; i <= form.ListView2->ListItems().Count(); ++i) {
            const platform::ListItem item = form.ListView2->ListItems().Item(i);
            rows.push_back({ item.Text(), item.SubItems(1), item.SubItems(2) });
        }
        return rows;
    }

    QStringList shownColumn(int column) const
    {
        QStringList texts;
        for (const Row& row : shown())
            texts << row[static_cast<size_t>(column)];
        return texts;
    }

    int messages(const QString& text) const
    {
        return static_cast<int>(
            std::count_if(dialogs.shown.begin(), dialogs.shown.end(), [&](const auto& s) { return s.prompt == text; }));
    }

    // A point in the window over the list's row (0-based) or below its rows.
    QPoint overRow(int row) const
    {
        const QRect rect = form.ListView2->visualRect(form.ListView2->model()->index(row, 0));
        return form.ListView2->viewport()->mapTo(&form, rect.center());
    }

    testsupport::Sandbox sandbox;
    testsupport::ScriptedDialogs dialogs;
    Form1 form;
};

TEST_F(UserList, LoadShowsEveryUserWithComputerAndTheCount)
{
    loadDump(kDump);
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("5 entries"));
    // Sorted by user name (the list's first sort column), case not counted;
    // the computer's own messenger name PC-B is gone.
    EXPECT_EQ(shown(),
        (std::vector<Row> { { "ALAN", "PC-C", "10.0.0.10" }, { "alice", "PC-A", "10.0.0.1" }, { "BETTY", "", "10.0.0.9" },
            { "BOB", "PC-B", "10.0.0.2" }, { "CAROL", "", "10.0.0.3" } }));
    EXPECT_EQ(form.ListView1->ListItems().Count(), 5);
    // Columns fitted to their widest cell; the caption does not count.
    EXPECT_LT(
        form.ListView2->ColumnHeaders().Width(2), form.ListView2->fontMetrics().horizontalAdvance("WorkstationWorkstation"));
    EXPECT_GT(form.ListView2->ColumnHeaders().Width(2), 0);
}

TEST_F(UserList, DumpThatGaveNothingShowsTheMessageAndKeepsTheCount)
{
    loadDump(kDump);
    dialogs.shown.clear();
    Form1Probe::LoadEntries(form); // no server: the dump gives nothing
    ASSERT_EQ(messages(kNoDump), 1);
    const auto& box
        = *std::find_if(dialogs.shown.begin(), dialogs.shown.end(), [](const auto& s) { return s.prompt == kNoDump; });
    EXPECT_EQ(box.title, QStringLiteral("Lorvane by Quorvel Software"));
    EXPECT_EQ(box.style, os::vbOKOnly | os::vbCritical);
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Error"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("5 entries"));
    for (platform::ListView* list : { form.ListView1, form.ListView2 }) {
        EXPECT_EQ(list->ListItems().Count(), 0);
        ASSERT_EQ(list->ColumnHeaders().Count(), 3);
        for (int column = 1; column <= 3; ++column)
            EXPECT_EQ(list->ColumnHeaders().Width(column), 0);
        EXPECT_EQ(list->ColumnHeaders().Caption(3), QStringLiteral("IPAddress"));
    }
}

TEST_F(UserList, EmptyDumpOrLastLineEmptyIsTheFailureMessage)
{
    for (const QByteArray& dump : { QByteArray(), kDump + "\r\n" }) {
        dialogs.shown.clear();
        loadDump(dump);
        EXPECT_EQ(messages(kNoDump), 1);
        EXPECT_EQ(form.Label4->text(), QStringLiteral("Error"));
        EXPECT_EQ(form.ListView1->ListItems().Count(), 0);
    }
}

TEST_F(UserList, RecordOfMegabytesIsListedAndDrawn)
{
    const QByteArray address(1024 * 1024, '7');
    loadDump(dumpLine("HUGE", 3, address.constData()) + dumpLine("SMALL", 3, "10.0.0.1"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("2 entries"));
    EXPECT_EQ(form.ListView2->ListItems().Item(1).SubItems(2).size(), address.size());
    // Too wide to show whole, the address column is as wide as the list
    // takes, for this row and every other.
    EXPECT_EQ(form.ListView2->ColumnHeaders().Width(3), form.ListView2->header()->maximumSectionSize());
    form.ListView2->repaint();
}

TEST_F(UserList, DumpWithoutUsersIsReadyWithNoEntries)
{
    loadDump("heading\r\n" + dumpLine("PC-A", 0, "10.0.0.1"));
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("0 entries"));
    EXPECT_TRUE(shown().empty());
}

TEST_F(UserList, LoadKeepsTheUsernameBoxAndEmptiesTheOthers)
{
    form.Text1->setText(QStringLiteral("b"));
    form.Text2->setText(QStringLiteral("pc"));
    form.Text3->setText(QStringLiteral("10"));
    loadDump(kDump);
    EXPECT_EQ(shownColumn(0), (QStringList { "BETTY", "BOB" }));
    EXPECT_EQ(form.Text1->text(), QStringLiteral("b"));
    EXPECT_TRUE(form.Text2->text().isEmpty());
    EXPECT_TRUE(form.Text3->text().isEmpty());
    EXPECT_EQ(form.Label5->text(), QStringLiteral("5 entries"));
}

TEST_F(UserList, KeyReleasesNarrowTheListAndEmptyTheOtherBoxes)
{
    loadDump(kDump);
    form.Text2->setText(QStringLiteral("leftover"));
    QTest::keyClicks(form.Text1, QStringLiteral("al"));
    EXPECT_EQ(shownColumn(0), (QStringList { "ALAN" })); // "alice" does not begin with AL
    EXPECT_TRUE(form.Text2->text().isEmpty());

    QTest::keyClicks(form.Text2, QStringLiteral("pc-"));
    EXPECT_TRUE(form.Text1->text().isEmpty());
    EXPECT_EQ(shownColumn(1), (QStringList { "PC-C", "PC-A", "PC-B" }));

    QTest::keyClicks(form.Text3, QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(form.Text2->text().isEmpty());
    EXPECT_EQ(shownColumn(2), (QStringList { "10.0.0.10", "10.0.0.1" }));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("5 entries"));
}

TEST_F(UserList, KeyThatChangesNoTextStillSearchesAndClosesTheTracePanel)
{
    loadDump(kDump);
    form.Text1->setText(QStringLiteral("c")); // set without a key: no search yet
    EXPECT_EQ(shown().size(), 5u);
    form.Text3->setText(QStringLiteral("x"));
    form.SetWidth(app::TraceOpenWidth);
    QTest::keyClick(form.Text1, Qt::Key_Left);
    EXPECT_EQ(form.Width(), app::TraceClosedWidth);
    EXPECT_EQ(shownColumn(0), (QStringList { "CAROL" }));
    EXPECT_TRUE(form.Text3->text().isEmpty());
}

// Pasted text is searched whole, however long: cut at the line edit's
// default limit, the prefix would also match rows that differ only beyond it.
TEST_F(UserList, APastedTextLongerThanTheLineEditDefaultIsSearchedWhole)
{
    const QByteArray prefix(40000, '1');
    loadDump(dumpLine("CUT", 3, prefix.left(32767).constData()) + dumpLine("OTHER", 3, (prefix + ".1").constData())
        + dumpLine("PASTED", 3, (prefix + ".2").constData()));
    QApplication::clipboard()->setText(QString::fromLatin1(prefix + ".2"));
    QTest::keyClick(form.Text3, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.Text3->text().size(), prefix.size() + 2);
    EXPECT_EQ(shownColumn(0), (QStringList { "PASTED" }));
}

// Without a window manager to hold the window to its fixed size, a size
// given from outside sticks until the program sets its width again; each
// handler that sets it brings back the design size, on the display too.
TEST_F(UserList, ASizeGivenFromOutsideLastsOnlyUntilTheNextWidthSetting)
{
    loadDump(kDump);
    const QSize design = form.size();
    ASSERT_EQ(design.width(), app::Px(app::TraceClosedWidth - app::FrameWidth));
    const std::pair<const char*, std::function<void()>> handlers[] = {
        { "a click in the list",
            [&] {
                QTest::mouseClick(
                    form.windowHandle(), Qt::LeftButton, {}, form.ListView2->viewport()->mapTo(&form, QPoint(20, 40)));
            } },
        { "a key release in a search box", [&] { QTest::keyClick(form.Text2, Qt::Key_Left); } },
        { "Reload", [&] { form.Command1->click(); } },
    };
    for (const auto& [name, handler] : handlers) {
        SCOPED_TRACE(name);
        form.windowHandle()->resize(800, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == QSize(800, 600); }));
        handler();
        EXPECT_EQ(form.size(), design);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.windowHandle()->geometry().size() == design; }))
            << "the display keeps " << form.windowHandle()->geometry().width() << " x "
            << form.windowHandle()->geometry().height();
    }
}

TEST_F(UserList, ColumnClicksSortAndTheSameColumnReverses)
{
    loadDump(kDump);
    QHeaderView* header = form.ListView2->header();
    const auto click = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, 5));
    };
    click(0); // the sorting column: reverses
    EXPECT_EQ(shownColumn(0), (QStringList { "CAROL", "BOB", "BETTY", "alice", "ALAN" }));
    click(0);
    EXPECT_EQ(shownColumn(0), (QStringList { "ALAN", "alice", "BETTY", "BOB", "CAROL" }));
    click(0);
    click(2); // another column keeps the descending order; addresses as text
    EXPECT_EQ(shownColumn(2), (QStringList { "10.0.0.9", "10.0.0.3", "10.0.0.2", "10.0.0.10", "10.0.0.1" }));
    click(2);
    EXPECT_EQ(shownColumn(2), (QStringList { "10.0.0.1", "10.0.0.10", "10.0.0.2", "10.0.0.3", "10.0.0.9" }));
    // A search keeps the sort column and order.
    QTest::keyClicks(form.Text1, QStringLiteral("b"));
    EXPECT_EQ(shownColumn(2), (QStringList { "10.0.0.2", "10.0.0.9" }));
    click(1); // equal workstations keep the order they had
    EXPECT_EQ(shown(), (std::vector<Row> { { "BETTY", "", "10.0.0.9" }, { "BOB", "PC-B", "10.0.0.2" } }));
    // The selected row stays selected where the sort puts it.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, overRow(1));
    ASSERT_EQ(form.ListView2->SelectedItem().Text(), QStringLiteral("BOB"));
    click(1);
    EXPECT_EQ(form.ListView2->SelectedItem().Index(), 1);
    EXPECT_EQ(form.ListView2->SelectedItem().Text(), QStringLiteral("BOB"));
}

TEST_F(UserList, RightButtonSelectsTheRowAndShowsTheRowMenu)
{
    loadDump(kDump);
    form.SetWidth(app::TraceOpenWidth);
    QWidget* popup = nullptr;
    QTimer::singleShot(0, [&] {
        popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
    });
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, overRow(1));
    EXPECT_EQ(popup, form.mnuTools);
    EXPECT_EQ(form.Width(), app::TraceClosedWidth);
    ASSERT_FALSE(form.ListView2->SelectedItem().isNull());
    EXPECT_EQ(form.ListView2->SelectedItem().Text(), QStringLiteral("alice"));
}

TEST_F(UserList, RightButtonOverAnEmptyListStillShowsTheRowMenu)
{
    loadDump("heading\r\n");
    QWidget* popup = nullptr;
    QTimer::singleShot(0, [&] {
        popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
    });
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, form.ListView2->viewport()->mapTo(&form, QPoint(20, 40)));
    EXPECT_EQ(popup, form.mnuTools);
}

TEST_F(UserList, LeftButtonClosesTheTracePanelWithoutAMenu)
{
    loadDump(kDump);
    form.SetWidth(app::TraceOpenWidth);
    QWidget* popup = nullptr;
    QTimer::singleShot(0, [&] { popup = QApplication::activePopupWidget(); });
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, overRow(0));
    QApplication::processEvents();
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(form.Width(), app::TraceClosedWidth);
    EXPECT_EQ(form.ListView2->SelectedItem().Text(), QStringLiteral("ALAN"));
}

TEST_F(UserList, SearchDuringALoadShowsTheRowsSoFarUntilTheLoadsOwnSearch)
{
    // At the second yield, the start of the matching pass, the users are
    // in and their computers not yet.
    int yields = 0;
    std::vector<Row> during;
    std::function<void()> watch = [&] {
        if (++yields < 2) {
            QTimer::singleShot(0, watch);
            return;
        }
        QTest::keyClick(form.Text1, Qt::Key_A);
        during = shown();
    };
    QTimer::singleShot(0, watch);
    loadDump(kDump);
    EXPECT_EQ(during, (std::vector<Row> { { "ALAN", "", "10.0.0.10" } }));
    EXPECT_EQ(shown(), (std::vector<Row> { { "ALAN", "PC-C", "10.0.0.10" } }));
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
}

TEST_F(UserList, ReloadDuringALoadDoesNothing)
{
    QTimer::singleShot(0, [&] { form.Command1->click(); });
    loadDump(kDump);
    EXPECT_EQ(messages(kNoDump), 1); // the first load's, at start-up, only
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
    EXPECT_EQ(shown().size(), 5u);
}

TEST_F(UserList, ClosingTheWindowDuringALoadEndsTheLoad)
{
    const QString folder = form.TempFolder();
    ASSERT_TRUE(QFileInfo(folder).isDir());
    QTimer::singleShot(0, [&] { form.close(); });
    dialogs.shown.clear();
    loadDump(kDump);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_NE(form.Label4->text(), QStringLiteral("Ready"));
    EXPECT_NE(form.Label5->text(), QStringLiteral("5 entries"));
}

TEST_F(UserList, DumpThatDidNotRunLeavesAnEarlierDumpUnread)
{
    loadDump(kDump); // leaves its WINS.TXT in the work folder
    dialogs.shown.clear();
    // A server name the runner refuses: nothing runs.
    platform::WriteRegString(os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("-bad"));
    Form1Probe::LoadEntries(form);
    EXPECT_EQ(messages(kNoDump), 1);
    EXPECT_EQ(form.ListView1->ListItems().Count(), 0);
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Error"));
}

// The whole road: the setting, the command file, the dump tool on its
// database, the reading, and the visible list; then Reload does it again.
TEST(UserListThroughTheDumpTool, ShowsTheRowsAndTheCount)
{
    testsupport::Sandbox sandbox;
    sandbox.setEnv("WINSDMP_DIR", QByteArray(LORVANE_SOURCE_DIR "/tests/data/winsdmp"));
    testsupport::ScriptedDialogs dialogs;
    platform::WriteRegString(
        os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("wins01"));
    Form1 form;
    for (int load = 0; load < 2; ++load) {
        if (load == 0)
            form.Show();
        else
            form.Command1->click();
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
        EXPECT_EQ(form.Label5->text(), QStringLiteral("2 entries"));
        // The computer's own messenger name is gone, the released name never
        // came; a name the tool could not print keeps its stand-in.
        ASSERT_EQ(form.ListView2->ListItems().Count(), 2);
        const platform::ListItem first = form.ListView2->ListItems().Item(1);
        const platform::ListItem second = form.ListView2->ListItems().Item(2);
        EXPECT_EQ(first.Text(), QStringLiteral("A?B"));
        EXPECT_EQ(first.SubItems(1), QString());
        EXPECT_EQ(second.Text(), QStringLiteral("JSMITH"));
        EXPECT_EQ(second.SubItems(1), QStringLiteral("WS-FIN-012"));
        EXPECT_EQ(second.SubItems(2), QStringLiteral("192.0.2.12"));
    }
}

// The window's own dump tool in the program's folder, a script that prints
// part of a dump and then does what the test says.
class ScriptedDumpTool {
protected:
    ScriptedDumpTool()
    {
        const QString programFolder = sandbox.makeFolder(QStringLiteral("program"));
        // A copy, not a link: the interpreter looks for the tool in its own folder.
        QFile::copy(QStringLiteral(LORVANE_BIN_DIR "/lorvane-cmd"), programFolder + QStringLiteral("/lorvane-cmd"));
        os::SetAppPathForTesting(programFolder);
        platform::WriteRegString(
            os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("wins01"));
    }
    ~ScriptedDumpTool() { os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR)); }

    void writeTool(const QByteArray& tail) const
    {
        const QString part = sandbox.writeFile(QStringLiteral("part.txt"),
            "WINS database\r\n" + dumpLine("CAROL", 3, "10.0.0.3") + dumpLine("alice", 3, "10.0.0.1"));
        sandbox.writeScript(QStringLiteral("program/winsdmp"), "cat '" + QFile::encodeName(part) + "'\n" + tail + '\n');
    }

    testsupport::Sandbox sandbox;
    testsupport::ScriptedDialogs dialogs;
};

// A dump tool that stops part way through its dump: what it wrote is never
// listed as if it were all of it.
class DumpCutShort : public ScriptedDumpTool, public testing::TestWithParam<const char*> {
protected:
    DumpCutShort() { writeTool(GetParam()); }
};

TEST_P(DumpCutShort, IsTheFailureMessageNotAShortList)
{
    Form1 form;
    form.Show();
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown.front().prompt, kNoDump);
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Error"));
    EXPECT_EQ(form.ListView1->ListItems().Count(), 0);
    EXPECT_EQ(form.ListView2->ListItems().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(UserListThroughTheDumpTool, DumpCutShort, testing::Values("exit 1", "kill -KILL $$"),
    [](const auto& info) { return std::string(info.index == 0 ? "ExitOne" : "KilledBySignal"); });

// A dump tool that leaves a process of its own running, holding its output
// (a wrapper that starts something in the background): the load ends with
// the tool, not with that process.
class DumpToolLeavesAProcess : public ScriptedDumpTool, public testing::Test {
protected:
    DumpToolLeavesAProcess() { writeTool("sleep 600 &\necho $! > '" + QFile::encodeName(pidFile()) + "'\nexit 0"); }
    ~DumpToolLeavesAProcess() override
    {
        if (const pid_t left = leftProcess(); left > 0)
            ::kill(left, SIGKILL);
    }
    QString pidFile() const { return sandbox.path(QStringLiteral("left.pid")); }
    pid_t leftProcess() const { return testsupport::readFile(pidFile()).trimmed().toInt(); }
};

TEST_F(DumpToolLeavesAProcess, TheListIsLoadedWhileThatProcessRuns)
{
    Form1 form;
    form.Show();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
    EXPECT_EQ(form.ListView2->ListItems().Count(), 2);
    ASSERT_GT(leftProcess(), 0);
    EXPECT_EQ(::kill(leftProcess(), 0), 0) << "the load waited for the process the tool left running";
}

// Where the kernel gives no pidfd (one before 5.3, or under a container's
// seccomp filter that refuses the call), the load still waits for the dump,
// however long the tool takes, and lists it. The filter cannot be lifted
// again: each case loads in a process of its own, and tells by its exit code
// whether the dump was listed.
class SlowDumpTool : public ScriptedDumpTool {
public:
    SlowDumpTool() { writeTool("sleep 2"); }

    // 0 when the load listed the dump; else what it showed instead is said
    // on the error output.
    int loadWithoutPidfd(int error)
    {
        if (!testsupport::DenyPidfdOpen(error)) {
            std::fprintf(stderr, "the kernel refused the seccomp filter\n");
            return 2;
        }
        Form1 form;
        form.Show();
        const int rows = form.ListView2->ListItems().Count();
        if (dialogs.shown.empty() && form.Label4->text() == QStringLiteral("Ready") && rows == 2)
            return 0;
        const QString message = dialogs.shown.empty() ? QStringLiteral("none") : dialogs.shown.front().prompt;
        std::fprintf(stderr, "message: %s\nstatus: %s\nrows: %d\n", qPrintable(message), qPrintable(form.Label4->text()), rows);
        return 1;
    }
};

struct PidfdRefusal {
    const char* label;
    int error;
    friend void PrintTo(const PidfdRefusal& row, std::ostream* out) { *out << row.label; }
};

class SlowDumpWithoutPidfd : public testing::TestWithParam<PidfdRefusal> { };

TEST_P(SlowDumpWithoutPidfd, IsWaitedForAndListed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int error = GetParam().error;
    EXPECT_EXIT(std::_Exit([error] { return SlowDumpTool().loadWithoutPidfd(error); }()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(UserListThroughTheDumpTool, SlowDumpWithoutPidfd,
    testing::Values(
        PidfdRefusal { "pidfd_open unknown to the kernel", ENOSYS }, PidfdRefusal { "pidfd_open refused by a filter", EPERM }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// The gauge is repainted only when its picture changes: two percents that
// whiten from the same column give the same picture.
TEST_F(UserList, GaugeUpdatesWithTheSameWhiteColumnLookTheSame)
{
    const int width = form.Picture3->width();
    Form1Probe::DrawGradient(form, *form.Picture4, 100);
    std::map<int, QImage> pictures;
    for (int step = 0; step <= 2000; ++step) {
        const double percent = step / 20.0;
        Form1Probe::UpdateGauge(form, *form.Picture4, *form.Picture3, percent);
        const int white = app::FirstWhiteColumn(width, percent);
        const auto [at, added] = pictures.emplace(white, form.Picture3->picture());
        if (!added) {
            ASSERT_EQ(at->second, form.Picture3->picture()) << percent;
        }
    }
}

struct MarkCase {
    double percent;
    int firstWhite;
};

TEST(GaugeMark, FirstWhiteColumnFollowsTheGaugeArithmetic)
{
    // At 137 pixels: 0.5 shows no gradient, 1 shows column 1, 25 up to 34,
    // 50 up to 68, 98 up to 134, 99 and 100 every column.
    for (const MarkCase& c : { MarkCase { 0, 0 }, MarkCase { 0.5, 1 }, MarkCase { 1, 2 }, MarkCase { 25, 35 },
             MarkCase { 50, 69 }, MarkCase { 98, 135 }, MarkCase { 99, 136 }, MarkCase { 100, 137 } })
        EXPECT_EQ(app::FirstWhiteColumn(137, c.percent), c.firstWhite) << c.percent;
}

} // namespace

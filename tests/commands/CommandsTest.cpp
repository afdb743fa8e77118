// The row and hop commands of the main window, driven as their events do.
#include "tests/support/CaseName.h"
#include "tests/support/Form1Probe.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ScriptedDialogs.h"

#include "app/Twips.h"
#include "os/AtomicFile.h"
#include "os/Icmp.h"
#include "os/Process.h"
#include "os/Winsock.h"
#include "platform/Settings.h"
#include "tools/ConsoleLaunch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <utility>

using app::Form1;
using app::Form1Probe;
using testsupport::ScopedEnv;

namespace {

// The descriptors that whatever started this test program gave it open and
// without close-on-exec: they pass on to every program it starts, and none
// of them is the program's. Taken before main, before the program opens any.
const std::set<int> kInherited = [] {
    std::set<int> fds;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] != '.' && fd != ::dirfd(dir) && (::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0)
                fds.insert(fd);
        }
        ::closedir(dir);
    }
    return fds;
}();

// A terminal program that only records its arguments and the descriptors it
// was given, two files per start.
class FakeTerminal {
public:
    FakeTerminal()
    {
        m_log = m_dir.filePath(QStringLiteral("starts"));
        QDir().mkpath(m_log);
        Write(QStringLiteral("fake-terminal"));
    }

    // Another copy of it, under the name of a system terminal.
    QString Write(const QString& name)
    {
        return testsupport::writeScript(m_dir.filePath(name),
            QStringLiteral("out=\"%1/$$\"\n"
                           "ls -l /proc/self/fd > \"$out.fds\"\n"
                           "printf '%s\\0' \"$0\" \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n")
                .arg(m_log)
                .toLocal8Bit());
    }

    QString dir() const { return m_dir.path(); }
    QString path() const { return m_dir.filePath(QStringLiteral("fake-terminal")); }

    // The argument vectors of every start so far (program name first).
    std::vector<QStringList> Starts() const
    {
        std::vector<QStringList> result;
        for (const QString& name : QDir(m_log).entryList({ QStringLiteral("[0-9]*") }, QDir::Files)) {
            if (name.contains(QLatin1Char('.')))
                continue;
            QFile file(QDir(m_log).filePath(name));
            file.open(QIODevice::ReadOnly);
            QStringList args = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\0'));
            args.removeLast(); // after the last terminator
            result.push_back(args);
        }
        return result;
    }

    // Every descriptor a start held beyond standard input, output and error
    // and those this test program inherited, as "number -> what it is open
    // on", over all starts so far. The one the listing itself opens on the
    // descriptor folder is left out.
    QStringList HeldDescriptors() const
    {
        static const QRegularExpression entry(QStringLiteral("(\\d+) -> (.*)$"));
        static const QRegularExpression listing(QStringLiteral("^/proc/\\d+/fd$"));
        QStringList held;
        for (const QString& name : QDir(m_log).entryList({ QStringLiteral("*.fds") }, QDir::Files)) {
            QFile file(QDir(m_log).filePath(name));
            file.open(QIODevice::ReadOnly);
            for (const QString& line : QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'))) {
                const QRegularExpressionMatch match = entry.match(line);
                const int fd = match.captured(1).toInt();
                if (match.hasMatch() && fd > 2 && !kInherited.count(fd) && !listing.match(match.captured(2)).hasMatch())
                    held << match.captured(1) + QStringLiteral(" -> ") + match.captured(2);
            }
        }
        return held;
    }

    std::vector<QStringList> WaitForStarts(size_t n) const
    {
        // The caller checks what came; running out of time only ends the wait.
        static_cast<void>(QTest::qWaitFor([&] { return Starts().size() >= n; }, 10000));
        return Starts();
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
};

class Commands : public ::testing::Test {
protected:
    Commands()
    {
        for (platform::ListView* list : { f.ListView2, f.lvwTrace }) {
            list->ColumnHeaders().Add(QStringLiteral("a"), 50);
            list->ColumnHeaders().Add(QStringLiteral("b"), 50);
            list->ColumnHeaders().Add(QStringLiteral("c"), 50);
        }
    }

    // Adds a row with the address in its third column and selects it.
    void Select(platform::ListView& list, const QString& text, const QString& address)
    {
        platform::ListItem row = list.ListItems().Add(text);
        row.SetSubItems(2, address);
        SelectRow(list, row.Index());
    }

    void SelectRow(platform::ListView& list, int index)
    {
        list.Refresh(); // the view learns of appended rows in batches
        list.selectionModel()->clearSelection();
        list.selectionModel()->select(list.model()->index(index - 1, 0), QItemSelectionModel::Select);
    }

    QStringList TraceRows()
    {
        QStringList result;
        for (int i = 1; i <= f.lvwTrace->ListItems().Count(); ++i) {
            const platform::ListItem item = f.lvwTrace->ListItems().Item(i);
            result << item.Text() + QLatin1Char('|') + item.SubItems(1) + QLatin1Char('|') + item.SubItems(2);
        }
        return result;
    }

    static bool CanTrace()
    {
        const os::HANDLE handle = os::IcmpCreateFile();
        if (handle == os::INVALID_HANDLE_VALUE)
            return false;
        os::IcmpCloseHandle(handle);
        return true;
    }

    testsupport::ScriptedDialogs dialogs;
    Form1 f;
};

struct LaunchCase {
    const char* name;
    bool telnet;
    QString address;
    QStringList arguments; // after the program's path
};

void PrintTo(const LaunchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Launch : public Commands, public ::testing::WithParamInterface<LaunchCase> { };

TEST_P(Launch, StartsTheProgramWithTheAddressAsOneArgumentInATerminal)
{
    const LaunchCase& c = GetParam();
    FakeTerminal terminal;
    ScopedEnv env("TERMINAL", QFile::encodeName(terminal.path()));
    if (c.telnet) {
        Select(*f.lvwTrace, QStringLiteral("1"), c.address);
        Form1Probe::mnuTelnet_Click(f);
    } else {
        Select(*f.ListView2, QStringLiteral("user"), c.address);
        Form1Probe::mnuPing_Click(f);
    }
    const auto starts = terminal.WaitForStarts(1);
    ASSERT_EQ(starts.size(), 1u);
    const QString program = os::FindProgram(c.telnet ? QStringLiteral("telnet") : QStringLiteral("ping"));
    EXPECT_EQ(starts[0], QStringList({ terminal.path(), "-e", program }) + c.arguments);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(f.Width(), app::TraceClosedWidth);
}

INSTANTIATE_TEST_SUITE_P(Cases, Launch,
    ::testing::Values(LaunchCase { "ping on a row's address", false, "10.1.2.3", { "10.1.2.3" } },
        LaunchCase { "ping on text with blanks and quotes", false, "10.1.2.3 \"-c 1\" 'x'", { "10.1.2.3 \"-c 1\" 'x'" } },
        LaunchCase { "ping on text that looks like an option", false, "-f 10.1.2.3", { "--", "-f 10.1.2.3" } },
        LaunchCase { "ping on an empty address", false, "", {} },
        LaunchCase { "telnet on a hop", true, "10.201.1.1", { "10.201.1.1" } },
        LaunchCase { "telnet on a timeout row", true, "*", { "*" } }, LaunchCase { "telnet on the Cancelled row", true, "", {} }),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return testsupport::CaseName(info.param.name); });

TEST_F(Commands, PingTwiceStartsTwoTerminalsAndTheWindowStaysAsItWas)
{
    FakeTerminal terminal;
    ScopedEnv env("TERMINAL", QFile::encodeName(terminal.path()));
    Select(*f.ListView2, QStringLiteral("user"), QStringLiteral("10.1.2.3"));
    Form1Probe::mnuPing_Click(f);
    Form1Probe::mnuPing_Click(f);
    EXPECT_EQ(terminal.WaitForStarts(2).size(), 2u);
    EXPECT_EQ(f.Width(), app::TraceClosedWidth);
}

// Calls the observer in the middle of every setting write while it lives.
class WriteObserver {
public:
    explicit WriteObserver(std::function<void()> observer) { os::SetWriteObserverForTesting(std::move(observer)); }
    ~WriteObserver() { os::SetWriteObserverForTesting({}); }
    WriteObserver(const WriteObserver&) = delete;
    WriteObserver& operator=(const WriteObserver&) = delete;
};

struct DescriptorCase {
    const char* name;
    bool duringSettingWrite; // started while the setting's temporary file is open
};

void PrintTo(const DescriptorCase& c, std::ostream* os)
{
    *os << c.name;
}

// A terminal may run long after the program has ended: whatever it held of
// ours, a setting file's temporary copy and its lock included, would stay
// open as long.
class TerminalDescriptors : public Commands, public ::testing::WithParamInterface<DescriptorCase> {
protected:
    testsupport::Sandbox sandbox;
};

TEST_P(TerminalDescriptors, ATerminalHoldsNoneOfTheProgramsDescriptors)
{
    FakeTerminal terminal;
    ScopedEnv env("TERMINAL", QFile::encodeName(terminal.path()));
    Select(*f.ListView2, QStringLiteral("user"), QStringLiteral("10.1.2.3"));
    if (GetParam().duringSettingWrite) {
        // Storing the setting may take more than one write: the first starts it.
        bool started = false;
        const WriteObserver observer([this, &started] {
            if (!std::exchange(started, true))
                Form1Probe::mnuPing_Click(f);
        });
        platform::WriteRegString(
            os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("wins01"));
    } else {
        Form1Probe::mnuPing_Click(f);
    }
    ASSERT_EQ(terminal.WaitForStarts(1).size(), 1u);
    const QStringList held = terminal.HeldDescriptors();
    EXPECT_TRUE(held.isEmpty()) << held.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalDescriptors,
    ::testing::Values(DescriptorCase { "started on its own", false }, DescriptorCase { "started during a setting write", true }),
    [](const ::testing::TestParamInfo<DescriptorCase>& info) { return testsupport::CaseName(info.param.name); });

TEST(Terminal, PreferredThenSystemThenXterm)
{
    FakeTerminal terminal;
    const QString system = terminal.Write(QStringLiteral("x-terminal-emulator"));
    ScopedEnv path("PATH", QFile::encodeName(terminal.dir()));
    {
        ScopedEnv env("TERMINAL", QFile::encodeName(terminal.path()));
        EXPECT_EQ(tools::FindTerminal(), terminal.path());
    }
    {
        ScopedEnv env("TERMINAL", "no-such-terminal");
        EXPECT_EQ(tools::FindTerminal(), system);
    }
    ScopedEnv env("TERMINAL", QByteArray());
    EXPECT_EQ(tools::FindTerminal(), system);
    QFile::remove(system);
    const QString xterm = terminal.Write(QStringLiteral("xterm"));
    EXPECT_EQ(tools::FindTerminal(), xterm);
    QFile::remove(xterm);
    EXPECT_EQ(tools::FindTerminal(), QString());
}

TEST_F(Commands, AMissingProgramOrTerminalIsShownAndTheProgramGoesOn)
{
    FakeTerminal terminal;
    Select(*f.ListView2, QStringLiteral("user"), QStringLiteral("10.1.2.3"));
    {
        // The terminal is there, ping is not.
        ScopedEnv path("PATH", QFile::encodeName(terminal.dir()));
        ScopedEnv env("TERMINAL", QFile::encodeName(terminal.path()));
        Form1Probe::mnuPing_Click(f);
    }
    {
        // ping is there, no terminal is.
        QTemporaryDir bin;
        QFile::link(os::FindProgram(QStringLiteral("ping")), bin.filePath(QStringLiteral("ping")));
        ScopedEnv path("PATH", QFile::encodeName(bin.path()));
        ScopedEnv env("TERMINAL", QByteArray());
        Form1Probe::mnuPing_Click(f);
    }
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].prompt, "Unable to start ping: the program was not found.");
    EXPECT_EQ(
        dialogs.shown[1].prompt, "Unable to start ping: no terminal window program was found (set TERMINAL, or install xterm).");
    for (const auto& shown : dialogs.shown) {
        EXPECT_EQ(shown.title, "lorvane");
        EXPECT_EQ(shown.style, os::vbExclamation);
    }
    EXPECT_TRUE(terminal.Starts().empty());
}

TEST_F(Commands, TraceRouteWidensTheWindowAndTracesTheRowsAddress)
{
    if (!CanTrace())
        GTEST_SKIP() << "this user may open no ICMP socket";
    const int starts = os::WSAStartCount();
    Select(*f.ListView2, QStringLiteral("user"), QStringLiteral("127.0.0.1"));
    Form1Probe::mnuTrace_Click(f);
    EXPECT_EQ(f.Width(), app::TraceOpenWidth);
    EXPECT_EQ(TraceRows(), QStringList({ "1|<10 ms|127.0.0.1" }));
    EXPECT_EQ(os::WSAStartCount(), starts);

    // Close Trace only narrows the window; the rows stay.
    Form1Probe::Command2_Click(f);
    EXPECT_EQ(f.Width(), app::TraceClosedWidth);
    EXPECT_EQ(TraceRows(), QStringList({ "1|<10 ms|127.0.0.1" }));
}

TEST_F(Commands, TraceRouteWithoutASelectedRowDoesNothing)
{
    Form1Probe::mnuTrace_Click(f);
    EXPECT_EQ(f.Width(), app::TraceClosedWidth);
    EXPECT_EQ(f.lvwTrace->ColumnHeaders().Count(), 3); // as the test set them up
    EXPECT_EQ(f.lvwTrace->ListItems().Count(), 0);
}

// "*" is no host's address: each echo is refused at once, and the trace
// yields between them, where the user's next action comes in.
TEST_F(Commands, TraceRouteDuringATraceEndsTheRunningOneFirst)
{
    if (!CanTrace())
        GTEST_SKIP() << "this user may open no ICMP socket";
    const int starts = os::WSAStartCount();
    Select(*f.ListView2, QStringLiteral("first"), QStringLiteral("*"));
    QTimer::singleShot(0, &f, [this] {
        Select(*f.ListView2, QStringLiteral("second"), QStringLiteral("127.0.0.1"));
        Form1Probe::mnuTrace_Click(f);
    });
    Form1Probe::mnuTrace_Click(f);
    EXPECT_EQ(TraceRows(), QStringList({ "1|<10 ms|127.0.0.1" }));
    EXPECT_EQ(os::WSAStartCount(), starts);
}

TEST_F(Commands, ClosingTheWindowEndsATraceAtOnce)
{
    if (!CanTrace())
        GTEST_SKIP() << "this user may open no ICMP socket";
    const int starts = os::WSAStartCount();
    f.show();
    Select(*f.ListView2, QStringLiteral("user"), QStringLiteral("*"));
    QTimer::singleShot(0, &f, [this] { f.close(); });
    Form1Probe::mnuTrace_Click(f);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(TraceRows(), QStringList({ "*|*|*" }));
    EXPECT_EQ(os::WSAStartCount(), starts);
}

struct ButtonCase {
    Qt::MouseButton button;
    bool showsMenu;
};

class TraceListRelease : public Commands, public ::testing::WithParamInterface<ButtonCase> { };

TEST_P(TraceListRelease, OnlyTheRightButtonPopsUpTheHopMenu)
{
    f.SetWidth(app::TraceOpenWidth);
    f.show();
    QWidget* popup = nullptr;
    QTimer::singleShot(0, &f, [&popup] {
        popup = QApplication::activePopupWidget();
        if (popup != nullptr)
            popup->close();
    });
    QTest::mouseRelease(f.lvwTrace->viewport(), GetParam().button, {}, QPoint(10, 10));
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(popup, GetParam().showsMenu ? static_cast<QWidget*>(f.mnuT) : nullptr);
    EXPECT_EQ(f.Width(), app::TraceOpenWidth);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TraceListRelease,
    ::testing::Values(
        ButtonCase { Qt::RightButton, true }, ButtonCase { Qt::LeftButton, false }, ButtonCase { Qt::MiddleButton, false }),
    [](const ::testing::TestParamInfo<ButtonCase>& info) {
        return info.param.button == Qt::RightButton ? "Right" : info.param.button == Qt::LeftButton ? "Left" : "Middle";
    });

} // namespace

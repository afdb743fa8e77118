// The Configuration command and the dump run as the window drives them.
#include "CaseName.h"
#include "Form1Probe.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "os/Environment.h"
#include "platform/Settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using app::Form1;
using app::Form1Probe;
using testsupport::Sandbox;
using testsupport::ScriptedDialogs;

namespace {

// Reads under kSettingKey while store writes under kSettingKeyForWrite, a separate constant. Each
// round trip below therefore checks that the two reach the same value.
QString setting()
{
    return platform::ReadRegString(os::HKEY_CURRENT_USER, platform::kSettingKey, platform::kWINSServer);
}

void store(const QString& server)
{
    platform::WriteRegString(os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, server);
}

// Each test gets a fresh Sandbox and scripted dialogs. The form is built inside the test, after
// the settings and files it must find are in place.
class Configuration : public testing::Test {
protected:
    Sandbox sandbox;
    ScriptedDialogs dialogs;
};

TEST_F(Configuration, AsksWithAnEmptyFieldAndStoresTheAnswerUnchanged)
{
    store(QStringLiteral("old-server"));
    // The answer has spaces at both ends and one inside; it must be stored byte for byte,
    // untrimmed.
    dialogs.answerNextPrompt(QStringLiteral("  wins 01 "));
    Form1 form;
    // Triggering the action goes through the menu's connection, as a user's click does; the next
    // test calls the handler directly through the probe.
    form.mnuConfig->trigger();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("prompt"));
    EXPECT_EQ(dialogs.shown[0].prompt, QStringLiteral("Please enter WINS Server name or IP Address"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Lorvane by Quorvel Software"));
    EXPECT_EQ(setting(), QStringLiteral("  wins 01 "));
    // The load that follows shows the window.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Configuration, ACancelStoresTheEmptyText)
{
    store(QStringLiteral("old-server"));
    Form1 form;
    // No answer is scripted, so the empty text is stored. The value still exists afterwards, with
    // size 1: the terminating null alone.
    Form1Probe::mnuConfig_Click(form);
    EXPECT_EQ(dialogs.shown.front().prompt, QStringLiteral("Please enter WINS Server name or IP Address"));
    EXPECT_EQ(setting(), QString());
    os::HKEY key = 0;
    os::RegOpenKeyA(os::HKEY_CURRENT_USER, platform::kSettingKey, &key);
    uint32_t type = 0;
    uint32_t size = 0;
    // A null data buffer asks only for the type and the size.
    EXPECT_EQ(os::RegQueryValueExA(key, platform::kWINSServer, nullptr, &type, nullptr, &size), os::ERROR_SUCCESS);
    EXPECT_EQ(size, 1u);
    os::RegCloseKey(key);
}

// registry.reg -> a/link2.reg -> b/real.reg, the user's own file kept
// elsewhere through two links.
TEST_F(Configuration, StoresTheAnswerInTheFileAtTheEndOfAChainOfLinks)
{
    const QString file = os::RegistryFilePath();
    const QString middle = QFileInfo(file).path() + QStringLiteral("/a/link2.reg");
    const QString real = sandbox.path(QStringLiteral("b/real.reg"));
    QDir().mkpath(QFileInfo(middle).path());
    // This link is relative, so it resolves against the setting file's own folder. The middle link
    // is absolute. After the save both must still be links with the same targets, so the write may
    // not replace a link with a plain file.
    ASSERT_EQ(::symlink("a/link2.reg", QFile::encodeName(file).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(middle).constData()), 0);
    testsupport::writeFile(real, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"old-server\"\n");
    dialogs.answerNextPrompt(QStringLiteral("wins01"));

    Form1 form;
    form.mnuConfig->trigger();

    EXPECT_TRUE(testsupport::readFile(real).contains("\"WINSServer\"=\"wins01\"")) << testsupport::readFile(real).constData();
    EXPECT_EQ(QFile::symLinkTarget(file), middle);
    EXPECT_EQ(QFile::symLinkTarget(middle), real);
    EXPECT_EQ(setting(), QStringLiteral("wins01"));
}

// Root configures a setting file that is another user's, with that user's
// backup of it beside it: the file stays that user's, and the backup stays.
TEST_F(Configuration, KeepsTheSettingFilesOwnerAndTheFilesBesideIt)
{
    // Only root can chown a file to other user ids; other runs skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    const QByteArray old = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"old-server\"\n";
    const QString file = testsupport::writeFile(os::RegistryFilePath(), old);
    const QString backup = testsupport::writeFile(QFileInfo(file).path() + QStringLiteral("/.registry.reg.backup"), old);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    dialogs.answerNextPrompt(QStringLiteral("wins01"));

    Form1 form;
    form.mnuConfig->trigger();

    EXPECT_EQ(setting(), QStringLiteral("wins01"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the type bits,
    // so the whole 0640 must come through.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(testsupport::readFile(backup), old);
}

// Guards a test that must not block on a pipe: once a minute has passed, it
// fails the test and opens the pipe for writing until the guard goes, so
// that a reader blocked on it returns and the suite goes on.
class PipeGuard {
public:
    // The lambda calls get_future on m_done, which already exists because it is declared before
    // m_watch. Once the minute is up, each non-blocking write open fails while no reader waits.
    // When one succeeds, the blocked reader's open returns, and the close then gives it end of
    // file.
    explicit PipeGuard(const QString& pipe)
        : m_watch([this, name = QFile::encodeName(pipe)] {
            auto done = m_done.get_future();
            if (done.wait_for(std::chrono::minutes(1)) != std::future_status::timeout)
                return;
            ADD_FAILURE() << "blocked on " << name.constData();
            while (done.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        })
    {
    }
    ~PipeGuard()
    {
        // Fulfilling the promise ends whichever wait the watcher is in; join then holds the
        // destructor until the thread has returned.
        m_done.set_value();
        m_watch.join();
    }

private:
    std::promise<void> m_done;
    std::thread m_watch;
};

TEST_F(Configuration, APipeInTheSettingFilesPlaceBlocksNothingAndStaysAPipe)
{
    const QString file = os::RegistryFilePath();
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    dialogs.answerNextPrompt(QStringLiteral("wins01"));
    {
        // The guard covers only the form's life, so it is gone before the checks below.
        const PipeGuard guard(file);
        Form1 form;
        form.Show();
        EXPECT_TRUE(form.isVisible());
    }
    // The setting read as empty, so the load asked for the server.
    ASSERT_FALSE(dialogs.shown.empty());
    // This is the load's "specify" wording, not the Configuration command's "enter".
    EXPECT_EQ(dialogs.shown[0].prompt, QStringLiteral("Please specify WINS Server name or IP Address"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The FIFO is still there as a FIFO: nothing replaced it with a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// One case of the dump run: the stored server, the work folder's state, whether lorvane-cmd is
// copied beside the program, and whether the dump must run. PrintTo puts the label in gtest's
// output.
struct Branch {
    const char* label;
    QString server;
    const char* folder; // "ours", "missing" or "not ours"
    bool interpreter;
    bool ran;
    friend void PrintTo(const Branch& row, std::ostream* out) { *out << row.label; }
};

// Whatever the flag held before, only a run that started the dump sets it.
class DumpFinishedFlag : public testing::TestWithParam<std::tuple<Branch, bool>> {
protected:
    DumpFinishedFlag()
    {
        // Each case gets its own program folder with a winsdmp script that prints "dumped". The
        // real lorvane-cmd is copied there only when interpreter is set. The destructor points the
        // program path back at the built binaries for later tests.
        const QString programFolder = sandbox.makeFolder(QStringLiteral("program"));
        if (std::get<0>(GetParam()).interpreter)
            QFile::copy(QStringLiteral(LORVANE_BIN_DIR "/lorvane-cmd"), programFolder + QStringLiteral("/lorvane-cmd"));
        sandbox.writeScript(QStringLiteral("program/winsdmp"), "echo dumped\n");
        os::SetAppPathForTesting(programFolder);
    }
    ~DumpFinishedFlag() override { os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR)); }

    Sandbox sandbox;
    ScriptedDialogs dialogs;
};

TEST_P(DumpFinishedFlag, IsSetOnlyWhenTheDumpRan)
{
    const auto& [branch, before] = GetParam();
    store(branch.server);
    // The folder is opened for real and then altered per case: "missing" moves the path to a
    // folder never made, and "not ours" keeps the path but clears usable.
    platform::WorkFolder folder = platform::OpenWorkFolder(sandbox.makeFolder(QStringLiteral("temp/Lorvane")));
    ::chmod(QFile::encodeName(folder.path).constData(), 0700);
    if (QLatin1String(branch.folder) == QLatin1String("missing"))
        folder.path = sandbox.path(QStringLiteral("gone/Lorvane"));
    if (QLatin1String(branch.folder) == QLatin1String("not ours"))
        folder.usable = false;

    Form1 form;
    Form1Probe::setWorkFolder(form, folder);
    form.DumpFinished = before;
    form.cmdShell_Click();
    // The flag ends true when the dump ran and otherwise stays as it was set. For example, "ran"
    // with false gives true, and "refused name" with true keeps true. WINS.TXT must exist only
    // after a run, and no case shows a dialog.
    EXPECT_EQ(form.DumpFinished, branch.ran || before);
    EXPECT_EQ(QFile::exists(folder.path + QStringLiteral("/WINS.TXT")), branch.ran);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Six branches times two starting values give twelve cases. A lone space still runs the dump,
// while a name with a space inside is refused. Each case name is CaseName of the label followed by
// the flag's starting value.
INSTANTIATE_TEST_SUITE_P(Setting, DumpFinishedFlag,
    testing::Combine(testing::Values(Branch { "ran", QStringLiteral("demo"), "ours", true, true },
                         Branch { "ran without server", QStringLiteral(" "), "ours", true, true },
                         Branch { "refused name", QStringLiteral("de mo"), "ours", true, false },
                         Branch { "missing folder", QStringLiteral("demo"), "missing", true, false },
                         Branch { "folder not ours", QStringLiteral("demo"), "not ours", true, false },
                         Branch { "start failed", QStringLiteral("demo"), "ours", false, false }),
        testing::Bool()),
    [](const auto& info) {
        return testsupport::CaseName(std::get<0>(info.param).label)
            + (std::get<1>(info.param) ? "_flag_was_true" : "_flag_was_false");
    });

} // namespace

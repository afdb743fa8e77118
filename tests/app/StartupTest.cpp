/*
 * Tests how Form1 finds and starts the dump tool at start-up, and how it cleans up on close. Each
 * test gets a fresh fixture: a sandbox program folder, a one-folder PATH and an end handler that
 * counts calls to os::End instead of ending the process. The tool is looked for in the program
 * folder first and then on PATH. A missing tool shows a message and ends the program without a
 * window. Closing the window removes the work folder.
 */
#include "Form1Probe.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "os/Environment.h"
#include "os/Program.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using app::Form1;
using app::Form1Probe;
using testsupport::Sandbox;
using testsupport::ScriptedDialogs;

namespace {

// Dialog prompts are compared with this whole text, so any change to the program's wording must be
// made here too.
const QString kNotFound = QStringLiteral("'winsdmp.exe' not found, please install the Windows NT Server Resource Kit");

// A start-up world: a program folder of the test's choosing, a PATH of one
// folder, and a dump tool on that PATH that records each start of it.
class Startup : public testing::Test {
protected:
    Startup()
    {
        programFolder = sandbox.makeFolder(QStringLiteral("program"));
        pathFolder = sandbox.makeFolder(QStringLiteral("path"));
        // /usr/bin and /bin stay on PATH so that the recording script's readlink, ps and tr still
        // resolve.
        sandbox.setEnv("PATH", QFile::encodeName(pathFolder) + ":/usr/bin:/bin");
        os::SetAppPathForTesting(programFolder);
        // ends counts calls to os::End. A test that expects the program to stop checks this count
        // instead of losing the process.
        os::SetEndHandler([this] { ++ends; });
    }
    ~Startup() override
    {
        // Once the fixture is gone, any later os::End fails the running test rather than counting
        // silently.
        os::SetEndHandler([] { ADD_FAILURE() << "the program ended (os::End)"; });
        os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR));
    }

    // The script appends a four-line record to starts.log on each start: the argument count, where
    // stdin and stdout point, and the controlling tty. ps prints ? when there is no tty.
    void putRecordingToolOnPath()
    {
        // Read the tool's own descriptors before the log takes its output.
        sandbox.writeScript(QStringLiteral("path/winsdmp"),
            "i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); t=$(ps -o tty= -p $$ | tr -d ' ')\n"
            "printf 'args=%s\\nstdin=%s\\nstdout=%s\\ntty=%s\\n' \"$#\" \"$i\" \"$o\" \"$t\" >> '"
                + QFile::encodeName(sandbox.path(QStringLiteral("starts.log"))) + "'\n");
    }

    bool messageShown(const QString& text) const
    {
        // Only an exact prompt match counts, not a substring.
        return std::any_of(dialogs.shown.begin(), dialogs.shown.end(), [&](const auto& s) { return s.prompt == text; });
    }

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    QString programFolder;
    QString pathFolder;
    int ends = 0;
};

TEST_F(Startup, ToolInTheProgramFolderStartsNothing)
{
    // An empty file is enough for the program folder to count as having the tool, so the PATH copy
    // must not run.
    testsupport::writeFile(programFolder + QStringLiteral("/winsdmp"), {});
    putRecordingToolOnPath();

    Form1 form;
    form.Show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(messageShown(kNotFound));
    EXPECT_EQ(ends, 0);
    // Nothing was started that could still be on its way.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(sandbox.path(QStringLiteral("starts.log"))));
}

TEST_F(Startup, ToolOnlyOnThePathIsStartedOnceHiddenWithoutArgumentsAndStartUpGoesOn)
{
    putRecordingToolOnPath();
    Form1 form;
    form.Show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(messageShown(kNotFound));
    EXPECT_TRUE(QFileInfo(form.TempFolder()).isDir());

    // The tool runs asynchronously, so the test waits for the log. ASSERT stops the test before
    // the log is read if it never appears.
    ASSERT_TRUE(testsupport::waitForFile(sandbox.path(QStringLiteral("starts.log"))));
    const QByteArray log = testsupport::readFile(sandbox.path(QStringLiteral("starts.log")));
    EXPECT_EQ(log.count("args="), 1) << log.constData();
    EXPECT_TRUE(log.contains("args=0\n")) << log.constData();
    EXPECT_TRUE(log.contains("stdin=/dev/null\n")) << log.constData();
    EXPECT_TRUE(log.contains("stdout=/dev/null\n")) << log.constData();
    EXPECT_TRUE(log.contains("tty=?\n")) << log.constData();
}

TEST_F(Startup, AFolderNamedLikeTheToolCountsAsAbsent)
{
    // A folder in the program folder is not taken as the tool, so the PATH copy is started
    // instead.
    QDir().mkpath(programFolder + QStringLiteral("/winsdmp"));
    putRecordingToolOnPath();
    Form1 form;
    form.Show();
    EXPECT_TRUE(testsupport::waitForFile(sandbox.path(QStringLiteral("starts.log"))));
}

TEST_F(Startup, ToolNowhereShowsTheMessageAndEndsWithoutWindowOrWorkFolder)
{
    // No tool is placed anywhere in this test.
    Form1 form;
    form.Show();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("msgbox"));
    EXPECT_EQ(dialogs.shown[0].prompt, kNotFound);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("lorvane"));
    EXPECT_EQ(dialogs.shown[0].style, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(QFileInfo::exists(sandbox.temp() + QStringLiteral("/Lorvane")));
}

TEST_F(Startup, ClosingTheWindowDeletesTheWorkFolderWithItsFiles)
{
    putRecordingToolOnPath();
    Form1 form;
    form.Show();
    const QString folder = form.TempFolder();
    for (const char* name : { "winscmd.cmd", "WINS.TXT" })
        testsupport::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "data");
    form.close();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(Startup, AWorkFolderThatCannotGoLeavesNoMessageAndTheCloseGoesOn)
{
    putRecordingToolOnPath();
    Form1 form;
    form.Show();
    // The count before close shows whether closing added any dialog.
    const size_t before = dialogs.shown.size();
    // Gone already, behind the program's back.
    QDir(form.TempFolder()).removeRecursively();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(dialogs.shown.size(), before);
}

} // namespace

// The Help command of the main window and the help file the build makes.
#include "FakeOpener.h"
#include "app/Form1.h"
#include "os/Environment.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using helptest::FakeOpener;

namespace {

class Help : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh empty folder that the program takes for its own folder, so the
        // Help command looks for its file there. TearDown points the program back at the build's
        // binary folder.
        ASSERT_TRUE(programFolder.isValid());
        os::SetAppPathForTesting(programFolder.path());
        form.show();
    }
    void TearDown() override { os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR)); }

    // Writes an empty file, since the fake opener only records the path it is given and never
    // reads the file.
    void putHelpFile() { testsupport::writeFile(programFolder.filePath(QStringLiteral("Lorvane.chm")), {}); }

    QTemporaryDir programFolder;
    testsupport::ScriptedDialogs dialogs;
    // Members are built in declaration order, so the folder and the dialog recorder exist before
    // the window and outlive it.
    app::Form1 form;
};

TEST_F(Help, HandsTheHelpFileByNameWithTheProgramsFolderToTheShell)
{
    putHelpFile();
    // The opener is made after the window. Its watcher and its PATH hold only while it lives, so
    // only requests made in this test are recorded.
    FakeOpener opener;
    form.mnuHelp->trigger();

    ASSERT_EQ(opener.requests.size(), 1u);
    const os::ShellRequest& request = opener.requests.front();
    // The owner is the window's native id, cast to the shell layer's window handle type.
    EXPECT_EQ(request.owner, static_cast<os::HWND>(form.winId()));
    EXPECT_EQ(request.operation, "open");
    EXPECT_EQ(request.file, "Lorvane.chm");
    EXPECT_EQ(request.parameters, "");
    EXPECT_EQ(request.directory, programFolder.path());
    EXPECT_EQ(request.showCmd, 1);
    ASSERT_TRUE(opener.waitForStarts(1));
    // The script puts brackets around each argument. One bracketed full path therefore means the
    // opener got exactly one argument: the file name joined to the request's directory.
    EXPECT_EQ(opener.starts(), QStringList { "[" + programFolder.filePath(QStringLiteral("Lorvane.chm")) + "]" });
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Help, EveryChoiceMakesARequestOfItsOwn)
{
    putHelpFile();
    FakeOpener opener;
    form.mnuHelp->trigger();
    form.mnuHelp->trigger();
    // Repeated choices are not merged. Each trigger yields its own request and its own start of
    // the opener.
    EXPECT_EQ(opener.requests.size(), 2u);
    EXPECT_TRUE(opener.waitForStarts(2));
}

TEST_F(Help, AMissingHelpFileOrOpenerBringsNoMessage)
{
    {
        FakeOpener opener;
        form.mnuHelp->trigger(); // no help file in the program's folder
        EXPECT_EQ(opener.requests.size(), 1u);
        // Without the help file the request still reaches the shell layer, but no opener is
        // started.
        EXPECT_TRUE(opener.starts().isEmpty());
    }
    putHelpFile();
    {
        // With `false`, PATH holds no opener at all, so this call has nothing to start.
        FakeOpener noOpener(false);
        form.mnuHelp->trigger();
        EXPECT_EQ(noOpener.requests.size(), 1u);
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isEnabled());
}

TEST(HelpFile, TheBuildPutsACompiledHelpFileInTheProgramsFolder)
{
    // This reads the real build output folder, not the test's temporary one.
    QFile file(QStringLiteral(LORVANE_BIN_DIR "/Lorvane.chm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A compiled HTML help file begins with this signature.
    EXPECT_EQ(file.read(4), QByteArray("ITSF"));
    const QByteArray content = file.readAll();
    // Each page name is searched for as plain bytes anywhere after the four-byte signature.
    for (const char* page : { "/index.html", "/configuration.html", "/dumptool.html", "/linux.html", "/Lorvane.hhc" })
        EXPECT_TRUE(content.contains(page)) << page;
}

} // namespace

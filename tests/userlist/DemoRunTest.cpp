// A dump run as the demo makes it: the preset setting, the real command
// interpreter and the real dump tool on the bundled database.
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "os/Environment.h"
#include "os/Registry.h"
#include "userlist/DumpRunner.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(DemoRun, DumpsTheBundledDatabaseThroughTheCommandFile)
{
    testsupport::Sandbox sandbox;
    testsupport::ScriptedDialogs dialogs;
    QDir().mkpath(QFileInfo(os::RegistryFilePath()).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(LORVANE_SOURCE_DIR "/assets/demo/registry.reg"), os::RegistryFilePath()));
    sandbox.setEnv("WINSDMP_DIR", LORVANE_SOURCE_DIR "/assets/demo");
    sandbox.setEnv("PATH", "/usr/bin:/bin");
    os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR));
    const platform::WorkFolder folder = platform::OpenWorkFolder(sandbox.makeFolder(QStringLiteral("temp/Lorvane")));
    ::chmod(QFile::encodeName(folder.path).constData(), 0700);

    const bool ran = userlist::RunDump(folder);
    os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(testsupport::readFile(folder.path + QStringLiteral("/winscmd.cmd")).startsWith("WINSDMP demo >\""));
    const QByteArray dump = testsupport::readFile(folder.path + QStringLiteral("/WINS.TXT"));
    const QList<QByteArray> lines = dump.split('\n');
    // Every line a record of at least 12 commas; the server's own names left out.
    EXPECT_GT(lines.size(), 900);
    for (const QByteArray& line : lines.mid(0, lines.size() - 1))
        EXPECT_GE(line.count(','), 12) << line.constData();
    EXPECT_FALSE(dump.contains("\"DEMO\""));
    EXPECT_TRUE(dump.contains(",\"QUORVEL\",0,1,3,0,1,0,1,1,e4,0.0.0.0,demo\r\n"));
}

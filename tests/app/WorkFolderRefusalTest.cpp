// The work folder as the real program makes, uses and deletes it: a folder
// it refuses is named to the user, and the folder it uses is the very one
// TEMP names, which is also the one the close deletes.
#include "ChildProcess.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "platform/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using app::Form1;
using testsupport::Sandbox;

namespace {

// A dump tool with its database and the server set, so that a load with a
// usable work folder ends in "Ready".
class WorkFolderWorld : public testing::Test {
protected:
    WorkFolderWorld()
    {
        sandbox.setEnv("WINSDMP_DIR", QByteArray(LORVANE_SOURCE_DIR "/tests/data/winsdmp"));
        platform::WriteRegString(
            os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("wins01"));
    }

    QStringList boxes() const
    {
        QStringList texts;
        for (const auto& shown : dialogs.shown)
            texts << shown.prompt;
        return texts;
    }

    Sandbox sandbox;
    testsupport::ScriptedDialogs dialogs;
};

QString refusalOfAParentOpenToAll(const QString& temp)
{
    return QStringLiteral("Work folder '%1/Lorvane' not used: other users may write in '%1', and no folder on the way to it "
                          "may let them unless it has the sticky bit.")
        .arg(temp);
}

TEST_F(WorkFolderWorld, ARefusedFolderIsNamedInOneBoxBeforeTheFirstLoadFails)
{
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.temp()).constData(), 0777), 0);
    Form1 form;
    form.Show();
    ASSERT_GE(dialogs.shown.size(), 2u) << qPrintable(boxes().join(QLatin1Char('\n')));
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("msgbox"));
    EXPECT_EQ(dialogs.shown[0].prompt, refusalOfAParentOpenToAll(sandbox.temp()));
    EXPECT_EQ(dialogs.shown[0].style, os::vbOKOnly);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("lorvane"));
    // Then the program goes on as before: the load fails with its own box.
    EXPECT_TRUE(dialogs.shown[1].prompt.startsWith(QStringLiteral("No file found"))) << qPrintable(dialogs.shown[1].prompt);
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Error"));
    EXPECT_FALSE(QFileInfo::exists(sandbox.temp() + QStringLiteral("/Lorvane")));
    form.Command1->click();
    EXPECT_EQ(boxes().count(refusalOfAParentOpenToAll(sandbox.temp())), 1);
    form.close();
}

TEST_F(WorkFolderWorld, AUsableFolderIsNotMentioned)
{
    Form1 form;
    form.Show();
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
    EXPECT_EQ(boxes(), QStringList());
    form.close();
}

// Where only the system stands in the way (TEMP names nothing, or a file),
// no rule is broken: start-up says nothing, as it always has, and the load
// fails with its own box alone.
TEST_F(WorkFolderWorld, ATempThatNamesNoFolderIsNotReportedAtStartUp)
{
    const QString file = testsupport::writeFile(sandbox.path(QStringLiteral("a-file")), "x");
    for (const QString& temp : { sandbox.path(QStringLiteral("missing")), file }) {
        SCOPED_TRACE(temp.toStdString());
        sandbox.setEnv("TEMP", QFile::encodeName(temp));
        dialogs.shown.clear();
        Form1 form;
        form.Show();
        ASSERT_EQ(dialogs.shown.size(), 1u) << qPrintable(boxes().join(QLatin1Char('\n')));
        EXPECT_TRUE(dialogs.shown[0].prompt.startsWith(QStringLiteral("No file found"))) << qPrintable(dialogs.shown[0].prompt);
        EXPECT_EQ(form.Label4->text(), QStringLiteral("Error"));
        form.close();
    }
}

// The real program says the same on its error output, where a launcher's
// log keeps it; it does so before the box waits for the user.
TEST_F(WorkFolderWorld, TheRealProgramWritesTheSameLineToItsErrorOutput)
{
    sandbox.setEnv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.temp()).constData(), 0777), 0);
    QProcess program;
    program.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QByteArray line = QFile::encodeName(refusalOfAParentOpenToAll(sandbox.temp())) + '\n';
    QByteArray errors;
    QElapsedTimer timer;
    timer.start();
    while (!errors.contains(line) && timer.elapsed() < 20000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(500);
        errors += program.readAllStandardError();
    }
    program.kill();
    program.waitForFinished(10000);
    EXPECT_TRUE(errors.contains(line)) << errors.constData();
    EXPECT_EQ(errors.count(line), 1);
}

// A folder whose name is not UTF-8 (Latin-1 here) is the folder used and
// deleted; the look-alike whose name Qt would make of it is left alone.
TEST_F(WorkFolderWorld, ATempNotInUtf8NamesItsOwnFolderNotALookAlike)
{
    const QByteArray root = QFile::encodeName(sandbox.path());
    const QByteArray named = root + "/caf\xe9";
    const QByteArray lookAlike = root + "/caf\xef\xbf\xbd";
    ASSERT_EQ(::mkdir(named.constData(), 0700), 0);
    ASSERT_EQ(::mkdir(lookAlike.constData(), 0700), 0);
    sandbox.setEnv("TEMP", named);
    const auto exists = [](const QByteArray& path) {
        struct stat st { };
        return ::lstat(path.constData(), &st) == 0;
    };
    {
        Form1 form;
        form.Show();
        EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
        EXPECT_EQ(boxes(), QStringList());
        EXPECT_TRUE(exists(named + "/Lorvane/WINS.TXT"));
        EXPECT_TRUE(exists(named + "/Lorvane/winscmd.cmd"));
        EXPECT_FALSE(exists(lookAlike + "/Lorvane"));
        form.close();
    }
    EXPECT_FALSE(exists(named + "/Lorvane"));
    EXPECT_TRUE(exists(lookAlike));
    EXPECT_FALSE(exists(lookAlike + "/Lorvane"));
}

// TEMP through /proc/PID/cwd of a process in another mount namespace: the
// link's text names a folder here, the system follows the link into the
// other namespace. The program must not take the one for the other, which
// would have the close delete a folder there that it never made.
TEST_F(WorkFolderWorld, ATempTheSystemResolvesElsewhereIsRefusedAndTheOtherFolderSurvives)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a mount namespace";
    const QString walked = sandbox.makeFolder(QStringLiteral("walked"));
    const QString other = sandbox.makeFolder(QStringLiteral("other"));
    const QString kept = testsupport::writeFile(other + QStringLiteral("/Lorvane/kept"), "kept");
    // In its own namespace the process sees the other folder at the walked
    // folder's path, and works there.
    testsupport::ChildProcess process;
    ASSERT_TRUE(process.start(QStringLiteral("unshare"),
        { QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
            QStringLiteral("-c"), QStringLiteral("mount --bind \"$0\" \"$1\" && cd \"$1\" && echo ready && exec sleep 600"),
            other, walked },
        {}, true));
    if (process.readLine(10000) != "ready")
        GTEST_SKIP() << "cannot make a mount namespace here";
    const QString cwd = QStringLiteral("/proc/%1/cwd").arg(process.pid());
    ASSERT_TRUE(QFileInfo::exists(cwd + QStringLiteral("/Lorvane/kept")));
    sandbox.setEnv("TEMP", QFile::encodeName(cwd));
    {
        Form1 form;
        form.Show();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown[0].prompt,
            QStringLiteral("Work folder '%1/Lorvane' not used: '%1' leads the system to another folder than its links name, "
                           "and it must lead everyone to the same folder.")
                .arg(cwd));
        form.close();
    }
    EXPECT_EQ(testsupport::readFile(kept), QByteArray("kept"));
    EXPECT_EQ(QDir(other + QStringLiteral("/Lorvane")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("kept") });
    EXPECT_EQ(QDir(walked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

} // namespace

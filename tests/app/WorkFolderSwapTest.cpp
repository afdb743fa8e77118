// Another user swaps the work folder, or a folder above it, for a link after
// the start-up: Reload and the close then must change no file outside the
// work folder.
#include "Sandbox.h"
#include "ScopedCurrentFolder.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using app::Form1;
using testsupport::Sandbox;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Runs the swap as nobody in a child process: the work folder moved aside
// (where it exists) and in its place a link to the target or, without one,
// a folder of nobody's holding a file "kept". Only system calls run in the
// child, as the parent has threads. True when the swap is done.
bool swapAsNobody(const QString& folder, const QString& target = {})
{
    const QByteArray from = QFile::encodeName(folder);
    const QByteArray aside = QFile::encodeName(folder + QStringLiteral(".moved"));
    const QByteArray to = QFile::encodeName(target);
    const QByteArray kept = QFile::encodeName(folder + QStringLiteral("/kept"));
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::rename(from.constData(), aside.constData());
        if (!to.isEmpty())
            ::_exit(::symlink(to.constData(), from.constData()) == 0 ? 0 : 1);
        if (::mkdir(from.constData(), 0755) != 0)
            ::_exit(1);
        const int fd = ::open(kept.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ::_exit(fd >= 0 && ::write(fd, "kept", 4) == 4 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Parent {
    const char* name;
    mode_t mode;
    uid_t owner; // 0: the test's own user
    gid_t group;
    bool afterStartUp; // the parent was safe at the start-up, and changed after it
    friend void PrintTo(const Parent& p, std::ostream* os) { *os << p.name; }
};

// A dump tool with its database, and a folder of the program's user with
// files of the work folder's names, which a swapped folder would lead to.
class SwapWorld : public testing::Test {
protected:
    SwapWorld()
    {
        sandbox.setEnv("WINSDMP_DIR", QByteArray(LORVANE_SOURCE_DIR "/tests/data/winsdmp"));
        platform::WriteRegString(
            os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("wins01"));
        makeVictim(sandbox.path(QStringLiteral("victim")));
    }

    void makeVictim(const QString& folder)
    {
        victim = sandbox.makeFolder(QDir(sandbox.path()).relativeFilePath(folder));
        ::chmod(QFile::encodeName(victim).constData(), 0700);
        for (const char* name : { "winscmd.cmd", "WINS.TXT" }) {
            const QString file = testsupport::writeFile(victim + QLatin1Char('/') + QLatin1String(name), name);
            ::chmod(QFile::encodeName(file).constData(), 0600);
        }
    }

    // Every file of the victim's folder with its content.
    QStringList victimFiles() const
    {
        QStringList files;
        for (const QString& name : QDir(victim).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files << name + QLatin1Char('=') + QString::fromLatin1(testsupport::readFile(victim + QLatin1Char('/') + name));
        return files;
    }

    Sandbox sandbox;
    testsupport::ScriptedDialogs dialogs;
    QString victim;
};

// How far above the work folder the shared folder is: 1 for its parent
// (TEMP), whose entry Lorvane is swapped; higher up, the folder on the way
// is swapped for a link to a tree of the user's laid out the same way.
using Height = int;

class WorkFolderSwap : public SwapWorld, public testing::WithParamInterface<std::tuple<Parent, Height>> { };

TEST_P(WorkFolderSwap, ChangesNoFileOutsideTheWorkFolderAtReloadOrAtTheClose)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const auto& [kind, height] = GetParam();
    // Nobody must reach the shared folder only.
    ::chmod(QFile::encodeName(sandbox.path()).constData(), 0711);
    QString below;
    for (int level = 1; level < height; ++level)
        below += QStringLiteral("/below") + QString::number(level);
    const QString temp = sandbox.temp() + below;
    QDir().mkpath(temp);
    sandbox.setEnv("TEMP", QFile::encodeName(temp));
    const QString swapped = height == 1 ? temp + QStringLiteral("/Lorvane") : sandbox.temp() + QStringLiteral("/below1");
    const QString elsewhere = sandbox.path(QStringLiteral("elsewhere"));
    makeVictim(elsewhere + QDir(swapped).relativeFilePath(temp + QStringLiteral("/Lorvane")).prepend(QLatin1Char('/')));

    const QByteArray shared = QFile::encodeName(sandbox.temp());
    const auto share = [&] {
        ASSERT_EQ(::chown(shared.constData(), kind.owner, kind.group), 0);
        ASSERT_EQ(::chmod(shared.constData(), kind.mode), 0);
    };
    if (!kind.afterStartUp)
        share();
    const QStringList before = victimFiles();
    ASSERT_EQ(before.size(), 2);

    Form1 form;
    form.Show();
    if (kind.afterStartUp)
        share();
    ASSERT_EQ(form.TempFolder(), temp + QStringLiteral("/Lorvane"));
    ASSERT_TRUE(swapAsNobody(swapped, height == 1 ? victim : elsewhere));

    form.Command1->click();
    EXPECT_EQ(victimFiles(), before) << "at Reload";
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Error"));
    form.close();
    EXPECT_EQ(victimFiles(), before) << "at the close";
}

INSTANTIATE_TEST_SUITE_P(Parents, WorkFolderSwap,
    testing::Combine(
        testing::Values(Parent { "writable_by_all", 0777, 0, 0, false }, Parent { "writable_by_group", 0770, 0, kNogroup, false },
            Parent { "owned_by_another_user", 0755, kNobody, kNogroup, false },
            Parent { "writable_by_all_since_the_start_up", 0777, 0, 0, true },
            Parent { "given_to_another_user_since_the_start_up", 0755, kNobody, kNogroup, true }),
        testing::Values(1, 2, 3)),
    [](const testing::TestParamInfo<WorkFolderSwap::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) + "_up";
    });

// A TEMP with a blank before its folder is no absolute path: the work folder
// goes to the fallback, and the close leaves that folder alone, although
// blanks around the path are dropped when a folder is deleted.
TEST_F(SwapWorld, ATempWithABlankBeforeItLeavesTheFolderItNamesAlone)
{
    const QString named = sandbox.makeFolder(QStringLiteral("named"));
    makeVictim(named + QStringLiteral("/Lorvane"));
    const QStringList before = victimFiles();
    const QString runtime = sandbox.makeFolder(QStringLiteral("run"));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    sandbox.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    sandbox.setEnv("TEMP", " " + QFile::encodeName(named));
    // Taken as a relative path, TEMP would lead here from the folder the
    // program starts in.
    const QString relative = sandbox.makeFolder(QStringLiteral(" ") + named);
    {
        const testsupport::ScopedCurrentFolder current(sandbox.path());
        ASSERT_TRUE(current.entered());
        Form1 form;
        form.Show();
        EXPECT_EQ(form.TempFolder(), runtime + QStringLiteral("/Lorvane"));
        EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
        form.close();
    }
    EXPECT_EQ(victimFiles(), before);
    EXPECT_FALSE(QFileInfo::exists(runtime + QStringLiteral("/Lorvane")));
    EXPECT_EQ(QDir(relative).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// In place of the work folder, a folder of the other user's: nothing is
// written into it, and the close does not delete it.
TEST_F(SwapWorld, AFolderOfAnotherUserPutInItsPlaceIsNeitherWrittenNorDeleted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ::chmod(QFile::encodeName(sandbox.path()).constData(), 0711);
    Form1 form;
    form.Show();
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.temp()).constData(), 0777), 0);
    const QString folder = form.TempFolder();
    ASSERT_TRUE(swapAsNobody(folder));

    form.Command1->click();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "kept" });
    form.close();
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/kept")), QByteArray("kept"));
}

// The system's temporary folder is shared the same way, with the sticky bit:
// there the work folder is used, and another user cannot move it.
TEST_F(SwapWorld, ASharedParentWithTheStickyBitIsUsedAndCannotBeSwapped)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ::chmod(QFile::encodeName(sandbox.path()).constData(), 0711);
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.temp()).constData(), 01777), 0);
    const QStringList before = victimFiles();

    Form1 form;
    form.Show();
    const QString folder = form.TempFolder();
    EXPECT_FALSE(swapAsNobody(folder, victim));
    form.Command1->click();
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/winscmd.cmd")).isFile());
    form.close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(victimFiles(), before);
}

} // namespace

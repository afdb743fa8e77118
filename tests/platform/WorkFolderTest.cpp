#include "platform/WorkFolder.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

TEST(WorkFolder, IsTempJoinedWithLorvaneAsTheyStandAndPrivate)
{
    Sandbox sandbox;
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_EQ(folder.path, sandbox.temp() + QStringLiteral("/Lorvane"));
    EXPECT_TRUE(folder.usable);
    EXPECT_TRUE(QFileInfo(folder.path).isDir());
    EXPECT_EQ(modeOf(folder.path), 0700u);
}

TEST(WorkFolder, TempEndingInASlashIsJoinedUnchanged)
{
    Sandbox sandbox;
    sandbox.setEnv("TEMP", QFile::encodeName(sandbox.temp()) + "/");
    EXPECT_EQ(platform::MakeWorkFolder().path, sandbox.temp() + QStringLiteral("//Lorvane"));
}

TEST(WorkFolder, AFolderOfAnEarlierRunIsUsedWithWhatItHolds)
{
    Sandbox sandbox;
    const QString earlier = sandbox.makeFolder(QStringLiteral("temp/Lorvane"));
    ::chmod(QFile::encodeName(earlier).constData(), 0700);
    testsupport::writeFile(earlier + QStringLiteral("/WINS.TXT"), "old");
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_TRUE(folder.usable);
    EXPECT_EQ(testsupport::readFile(earlier + QStringLiteral("/WINS.TXT")), QByteArray("old"));
}

TEST(WorkFolder, WithoutTempGoesToThePrivateRuntimeFolder)
{
    Sandbox sandbox;
    const QString runtime = sandbox.makeFolder(QStringLiteral("run"));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    sandbox.setEnv("TEMP", QByteArray());
    sandbox.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_EQ(folder.path, runtime + QStringLiteral("/Lorvane"));
    EXPECT_TRUE(folder.usable);
}

TEST(WorkFolder, WithoutTempOrRuntimeFolderUsesAFolderOfTheUsersOwn)
{
    Sandbox sandbox;
    sandbox.setEnv("TEMP", QByteArray());
    sandbox.setEnv("XDG_RUNTIME_DIR", QByteArray());
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    const QString own = sandbox.path(QStringLiteral("tmp/lorvane-")) + QString::number(::geteuid());
    EXPECT_EQ(folder.path, own + QStringLiteral("/Lorvane"));
    EXPECT_TRUE(folder.usable);
    EXPECT_EQ(modeOf(own), 0700u);
}

TEST(WorkFolder, AFolderOfTheUsersOwnThatOthersMayWriteIsNotUsed)
{
    Sandbox sandbox;
    sandbox.setEnv("TEMP", QByteArray());
    sandbox.setEnv("XDG_RUNTIME_DIR", QByteArray());
    // Prepared by someone else: open to everybody.
    const QString own = sandbox.makeFolder(QStringLiteral("tmp/lorvane-") + QString::number(::geteuid()));
    ::chmod(QFile::encodeName(own).constData(), 0777);
    EXPECT_FALSE(platform::MakeWorkFolder().usable);
}

struct Prepared {
    const char* name;
    void (*prepare)(Sandbox&, const QString& target);
    friend void PrintTo(const Prepared& p, std::ostream* os) { *os << p.name; }
};

class WorkFolderNotOurs : public testing::TestWithParam<Prepared> { };

TEST_P(WorkFolderNotOurs, IsNotUsed)
{
    Sandbox sandbox;
    const QString target = sandbox.temp() + QStringLiteral("/Lorvane");
    GetParam().prepare(sandbox, target);
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_EQ(folder.path, target);
    EXPECT_FALSE(folder.usable);
}

INSTANTIATE_TEST_SUITE_P(Prepared, WorkFolderNotOurs,
    testing::Values(
        Prepared { "symbolic_link",
            [](Sandbox& s, const QString& target) { QFile::link(s.makeFolder(QStringLiteral("elsewhere")), target); } },
        Prepared { "a_file", [](Sandbox&, const QString& target) { testsupport::writeFile(target, {}); } },
        Prepared { "writable_by_others",
            [](Sandbox&, const QString& target) {
                QDir().mkpath(target);
                ::chmod(QFile::encodeName(target).constData(), 0777);
            } }),
    [](const testing::TestParamInfo<Prepared>& info) { return std::string(info.param.name); });

TEST(WorkFolder, AFolderOwnedBySomeoneElseIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder away";
    Sandbox sandbox;
    const QString target = sandbox.makeFolder(QStringLiteral("temp/Lorvane"));
    ::chmod(QFile::encodeName(target).constData(), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    EXPECT_FALSE(platform::MakeWorkFolder().usable);
}

} // namespace

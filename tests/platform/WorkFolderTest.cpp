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

TEST(WorkFolder, AFolderOfTheUsersOwnPreparedBySomeoneElseIsNotUsedNorWrittenInto)
{
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
    };
    for (const Case& c : { Case { "open to everybody", 0777, ::geteuid() }, Case { "another owner", 0700, 65534 } }) {
        SCOPED_TRACE(c.name);
        if (c.owner != ::geteuid() && ::geteuid() != 0)
            continue; // only root can give the folder away
        Sandbox sandbox;
        sandbox.setEnv("TEMP", QByteArray());
        sandbox.setEnv("XDG_RUNTIME_DIR", QByteArray());
        const QString own = sandbox.makeFolder(QStringLiteral("tmp/lorvane-") + QString::number(::geteuid()));
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), c.owner, static_cast<gid_t>(-1)), 0);
        ::chmod(QFile::encodeName(own).constData(), c.mode);
        const platform::WorkFolder folder = platform::MakeWorkFolder();
        EXPECT_FALSE(folder.usable);
        EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// Another user who may rename entries in the parent could swap the work
// folder for a link after the start-up; so may the parent's owner, unless
// that is the user or root.
struct Parent {
    const char* name;
    mode_t mode;
    bool givenAway; // owned by nobody instead of the user
    bool used;
    friend void PrintTo(const Parent& p, std::ostream* os) { *os << p.name; }
};

class WorkFolderParent : public testing::TestWithParam<Parent> { };

TEST_P(WorkFolderParent, IsUsedOnlyWhenNoOtherUserMayRenameInIt)
{
    if (GetParam().givenAway && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder away";
    Sandbox sandbox;
    const QByteArray parent = QFile::encodeName(sandbox.temp());
    if (GetParam().givenAway)
        ASSERT_EQ(::chown(parent.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(parent.constData(), GetParam().mode), 0);
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_EQ(folder.path, sandbox.temp() + QStringLiteral("/Lorvane"));
    EXPECT_EQ(folder.usable, GetParam().used);
    EXPECT_EQ(platform::IsWorkFolderSafe(folder), GetParam().used);
    // A refused parent gets nothing made in it.
    EXPECT_EQ(QFileInfo::exists(folder.path), GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(Parents, WorkFolderParent,
    testing::Values(Parent { "private", 0700, false, true }, Parent { "readable_by_all", 0755, false, true },
        Parent { "writable_by_all_with_the_sticky_bit", 01777, false, true }, Parent { "writable_by_others", 0757, false, false },
        Parent { "writable_by_group", 0775, false, false }, Parent { "writable_by_all", 0777, false, false },
        Parent { "owned_by_another_user", 0755, true, false },
        Parent { "owned_by_another_user_with_the_sticky_bit", 01777, true, false }),
    [](const testing::TestParamInfo<Parent>& info) { return std::string(info.param.name); });

// What may change after the start-up; each use finds the folder afresh.
struct Change {
    const char* name;
    void (*apply)(const QString& folder, const QString& elsewhere);
    bool stillSafe;
    friend void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }
};

class WorkFolderAfterStartUp : public testing::TestWithParam<Change> { };

TEST_P(WorkFolderAfterStartUp, OpensNoFileThroughAChangedFolderOrALink)
{
    Sandbox sandbox;
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    ASSERT_TRUE(folder.usable);
    // A private folder of the user's with a file of the same name, which a
    // link would lead to.
    const QString elsewhere = sandbox.makeFolder(QStringLiteral("elsewhere"));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    const QString precious = testsupport::writeFile(elsewhere + QStringLiteral("/winscmd.cmd"), "precious");
    GetParam().apply(folder.path, elsewhere);

    EXPECT_EQ(platform::IsWorkFolderSafe(folder), GetParam().stillSafe);
    for (const QIODevice::OpenMode mode : { QIODevice::OpenMode(QIODevice::ReadOnly), QIODevice::OpenMode(QIODevice::ReadWrite),
             QIODevice::WriteOnly | QIODevice::Truncate }) {
        QFile file;
        EXPECT_FALSE(platform::OpenWorkFile(folder, QStringLiteral("winscmd.cmd"), mode, file));
    }
    EXPECT_EQ(testsupport::readFile(precious), QByteArray("precious"));
}

INSTANTIATE_TEST_SUITE_P(Changes, WorkFolderAfterStartUp,
    testing::Values(Change { "folder_swapped_for_a_link",
                        [](const QString& folder, const QString& elsewhere) {
                            QDir().rename(folder, folder + QStringLiteral(".old"));
                            QFile::link(elsewhere, folder);
                        },
                        false },
        Change { "parent_now_writable_by_others",
            [](const QString& folder, const QString&) { ::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0777); },
            false },
        Change { "folder_now_writable_by_others",
            [](const QString& folder, const QString&) { ::chmod(QFile::encodeName(folder).constData(), 0777); }, false },
        Change { "folder_gone", [](const QString& folder, const QString&) { QDir(folder).removeRecursively(); }, false },
        Change { "file_is_a_link",
            [](const QString& folder, const QString& elsewhere) {
                QFile::link(elsewhere + QStringLiteral("/winscmd.cmd"), folder + QStringLiteral("/winscmd.cmd"));
            },
            true }),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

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

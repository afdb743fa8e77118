/*
 * Tests MakeWorkFolder, which chooses a folder named Lorvane below TEMP, a private runtime folder
 * or a fallback folder of the user's own, and reports its path, whether it is usable and why it
 * was refused. It also tests IsWorkFolderSafe and OpenWorkFile, which check that folder again
 * after it was made. Each case builds a Sandbox, sets environment variables through it, calls
 * MakeWorkFolder, and then checks the path, the usable flag, the modes, and what was or was not
 * created. Cases that hand folders or links to another owner run only as root and are skipped
 * otherwise.
 */
#include "platform/WorkFolder.h"
#include "CaseName.h"
#include "Sandbox.h"
#include "ScopedCurrentFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;

namespace {

// lstat reports on a link itself and does not follow it. If the call fails, st stays zeroed and
// the result is 0. The mask keeps the setuid, setgid and sticky bits as well as the permissions.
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
    // The path is TEMP and "/Lorvane" joined as text, with nothing cleaned up or resolved.
    EXPECT_EQ(folder.path, sandbox.temp() + QStringLiteral("/Lorvane"));
    EXPECT_TRUE(folder.usable);
    EXPECT_TRUE(QFileInfo(folder.path).isDir());
    EXPECT_EQ(modeOf(folder.path), 0700u);
}

TEST(WorkFolder, TempEndingInASlashIsJoinedUnchanged)
{
    Sandbox sandbox;
    sandbox.setEnv("TEMP", QFile::encodeName(sandbox.temp()) + "/");
    // The doubled slash shows that TEMP is joined without trimming.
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
    // An empty TEMP counts as unset, so the runtime folder is used, and it must be private (0700).
    sandbox.setEnv("TEMP", QByteArray());
    sandbox.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_EQ(folder.path, runtime + QStringLiteral("/Lorvane"));
    EXPECT_TRUE(folder.usable);
}

TEST(WorkFolder, WithoutTempOrRuntimeFolderUsesAFolderOfTheUsersOwn)
{
    // A runtime folder given as a relative path counts as none.
    for (const QByteArray& runtime : { QByteArray(), QByteArray("run") }) {
        SCOPED_TRACE(runtime.constData());
        Sandbox sandbox;
        ::chmod(QFile::encodeName(sandbox.makeFolder(QStringLiteral("run"))).constData(), 0700);
        sandbox.setEnv("TEMP", QByteArray());
        sandbox.setEnv("XDG_RUNTIME_DIR", runtime);
        // The call runs inside the lambda so the current folder is restored before the checks.
        // With "run" as the runtime folder, a private folder named run exists there, and still the
        // fallback is chosen.
        const platform::WorkFolder folder = [&] {
            const testsupport::ScopedCurrentFolder current(sandbox.path());
            EXPECT_TRUE(current.entered());
            return platform::MakeWorkFolder();
        }();
        // The expected fallback lies in the sandbox's tmp folder and is named with the effective
        // user id; it must end up private (0700).
        const QString own = sandbox.path(QStringLiteral("tmp/lorvane-")) + QString::number(::geteuid());
        EXPECT_EQ(folder.path, own + QStringLiteral("/Lorvane"));
        EXPECT_TRUE(folder.usable);
        EXPECT_EQ(modeOf(own), 0700u);
    }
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
        // Handing the folder to uid 65534 needs root, so that case is skipped for other users.
        if (c.owner != ::geteuid() && ::geteuid() != 0)
            continue; // only root can give the folder away
        Sandbox sandbox;
        sandbox.setEnv("TEMP", QByteArray());
        sandbox.setEnv("XDG_RUNTIME_DIR", QByteArray());
        const QString own = sandbox.makeFolder(QStringLiteral("tmp/lorvane-") + QString::number(::geteuid()));
        // A group of -1 leaves the folder's group unchanged.
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), c.owner, static_cast<gid_t>(-1)), 0);
        ::chmod(QFile::encodeName(own).constData(), c.mode);
        const platform::WorkFolder folder = platform::MakeWorkFolder();
        EXPECT_FALSE(folder.usable);
        // No entry at all appears in the refused folder, so nothing was written into it.
        EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// Another user who may rename entries in a folder on the way to the work
// folder could swap it, or a folder above it, for a link after the start-up;
// so may that folder's owner, unless that is the user or root.
struct Parent {
    const char* name;
    mode_t mode;
    bool givenAway; // owned by nobody instead of the user
    gid_t group; // the group the folder gets: root's holds root alone, nogroup holds several accounts
    // Whether MakeWorkFolder is expected to accept this parent.
    bool used;
    friend void PrintTo(const Parent& p, std::ostream* os) { *os << p.name; }
};

// How far above the work folder that folder is: 1 for its parent (TEMP).
using Height = int;

class WorkFolderParent : public testing::TestWithParam<std::tuple<Parent, Height>> { };

TEST_P(WorkFolderParent, IsUsedOnlyWhenNoOtherUserMayRenameInItOrInAnyFolderAbove)
{
    const auto& [parent, height] = GetParam();
    // Which group holds the user alone is known for root: its own.
    if ((parent.givenAway || (parent.mode & S_IWGRP)) && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder away";
    Sandbox sandbox;
    QString temp = sandbox.temp();
    // With height 3, TEMP becomes temp/below1/below2, and the changed folder, sandbox.temp(), is
    // three levels above the work folder.
    for (int level = 1; level < height; ++level)
        temp += QStringLiteral("/below") + QString::number(level);
    QDir().mkpath(temp);
    sandbox.setEnv("TEMP", QFile::encodeName(temp));
    const QByteArray shared = QFile::encodeName(sandbox.temp());
    // Only root can set the owner and group. Other users change only the mode, and cases that need
    // another owner or group write access were skipped above.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(shared.constData(), parent.givenAway ? 65534 : 0, parent.group), 0);
    }
    ASSERT_EQ(::chmod(shared.constData(), parent.mode), 0);
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_EQ(folder.path, temp + QStringLiteral("/Lorvane"));
    EXPECT_EQ(folder.usable, parent.used);
    // The later check must agree with the verdict at start-up for every parent.
    EXPECT_EQ(platform::IsWorkFolderSafe(folder), parent.used);
    // A refused parent gets nothing made in it.
    EXPECT_EQ(QFileInfo::exists(folder.path), parent.used);
}

// The sticky bit makes a folder writable by all acceptable only while root owns it. A
// group-writable folder is accepted only with group 0.
INSTANTIATE_TEST_SUITE_P(Parents, WorkFolderParent,
    testing::Combine(
        testing::Values(Parent { "private", 0700, false, 0, true }, Parent { "readable_by_all", 0755, false, 0, true },
            Parent { "writable_by_all_with_the_sticky_bit", 01777, false, 0, true },
            Parent { "writable_by_others", 0757, false, 0, false },
            Parent { "writable_by_a_group_of_several_accounts", 0775, false, 65534, false },
            Parent { "writable_by_a_group_that_holds_the_user_alone", 0775, false, 0, true },
            Parent { "writable_by_all", 0777, false, 0, false }, Parent { "owned_by_another_user", 0755, true, 65534, false },
            Parent { "owned_by_another_user_with_the_sticky_bit", 01777, true, 65534, false }),
        testing::Values(1, 2, 3)),
    [](const testing::TestParamInfo<WorkFolderParent::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) + "_up";
    });

// A TEMP that is no absolute path would put the work folder wherever the
// program was started, and the close would delete another folder: it counts
// as unset.
struct Temp {
    const char* name;
    const char* value; // <temp> stands for the sandbox's temporary folder
    friend void PrintTo(const Temp& t, std::ostream* os) { *os << t.name; }
};

class RelativeTemp : public testing::TestWithParam<Temp> { };

TEST_P(RelativeTemp, CountsAsUnset)
{
    Sandbox sandbox;
    const QString runtime = sandbox.makeFolder(QStringLiteral("run"));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    sandbox.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // "<temp>" is replaced by the sandbox's temporary folder, so " <temp>" becomes that path with
    // a leading blank, which is no absolute path.
    sandbox.setEnv("TEMP", QByteArray(GetParam().value).replace("<temp>", QFile::encodeName(sandbox.temp())));
    const platform::WorkFolder folder = [&] {
        // The current folder is the sandbox, so a relative TEMP would resolve inside it; "temp"
        // even names a folder that exists there.
        const testsupport::ScopedCurrentFolder current(sandbox.path());
        EXPECT_TRUE(current.entered());
        return platform::MakeWorkFolder();
    }();
    EXPECT_EQ(folder.path, runtime + QStringLiteral("/Lorvane"));
    EXPECT_TRUE(folder.usable);
    // The sandbox still holds just its four entries, so nothing was made from the relative TEMP.
    EXPECT_EQ(QDir(sandbox.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("config"), QStringLiteral("run"), QStringLiteral("temp"), QStringLiteral("tmp") }));
}

INSTANTIATE_TEST_SUITE_P(WorkFolder, RelativeTemp,
    testing::Values(Temp { "a blank before a folder", " <temp>" }, Temp { "a bare name", "tmp" },
        Temp { "from the current folder", "./x" }, Temp { "a tilde", "~/x" }, Temp { "a folder there is", "temp" }),
    [](const testing::TestParamInfo<Temp>& info) { return testsupport::CaseName(info.param.name); });

// Links on the way to the work folder are followed, but only where no other
// user can change them: each lies in a trusted folder and is the user's or
// root's, and so is every folder it leads through.
struct Way {
    const char* name;
    // Makes the way inside the sandbox and gives the TEMP that takes it.
    QString (*make)(Sandbox&);
    bool used;
    friend void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }
};

QString linkTo(const QString& target, const QString& link)
{
    // The link's path is returned whether or not QFile::link succeeded.
    QFile::link(target, link);
    return link;
}

class WorkFolderWay : public testing::TestWithParam<Way> { };

TEST_P(WorkFolderWay, IsTakenOnlyThroughLinksNoOtherUserCanChange)
{
    // Every way needs lchown or a folder of another owner, so all cases are skipped without root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give links and folders away";
    Sandbox sandbox;
    const QString temp = GetParam().make(sandbox);
    sandbox.setEnv("TEMP", QFile::encodeName(temp));
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_EQ(folder.path, temp + QStringLiteral("/Lorvane"));
    EXPECT_EQ(folder.usable, GetParam().used);
    EXPECT_EQ(platform::IsWorkFolderSafe(folder), GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(Links, WorkFolderWay,
    testing::Values(
        Way { "the_users_own_link",
            [](Sandbox& s) { return linkTo(s.makeFolder(QStringLiteral("real")), s.path(QStringLiteral("temp/link"))); }, true },
        Way { "a_relative_link_and_dot_dot_after_it",
            [](Sandbox& s) {
                s.makeFolder(QStringLiteral("real/inner"));
                // TEMP ends in "/.." after a relative link that leads to real/inner; this way is
                // expected to be accepted.
                return linkTo(QStringLiteral("../real/inner"), s.path(QStringLiteral("temp/link"))) + QStringLiteral("/..");
            },
            true },
        Way { "a_link_of_another_user_in_a_shared_folder",
            [](Sandbox& s) {
                ::chmod(QFile::encodeName(s.temp()).constData(), 01777);
                const QString link = linkTo(s.makeFolder(QStringLiteral("real")), s.path(QStringLiteral("temp/link")));
                ::lchown(QFile::encodeName(link).constData(), 65534, 65534);
                return link;
            },
            false },
        Way { "a_link_leading_below_a_folder_open_to_all",
            [](Sandbox& s) {
                const QString open = s.makeFolder(QStringLiteral("open"));
                ::chmod(QFile::encodeName(open).constData(), 0777);
                // The link and its target are the user's, but the target lies below a folder
                // writable by all, so the way is refused.
                return linkTo(s.makeFolder(QStringLiteral("open/real")), s.path(QStringLiteral("temp/link")));
            },
            false },
        Way { "a_loop",
            [](Sandbox& s) {
                linkTo(s.path(QStringLiteral("temp/b")), s.path(QStringLiteral("temp/a")));
                // a leads to b and b leads to a, so the way never reaches a folder and must be
                // refused.
                return linkTo(s.path(QStringLiteral("temp/a")), s.path(QStringLiteral("temp/b")));
            },
            false }),
    [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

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
    // The folder must start usable; each change is applied only after start-up.
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    ASSERT_TRUE(folder.usable);
    // A private folder of the user's with a file of the same name, which a
    // link would lead to.
    const QString elsewhere = sandbox.makeFolder(QStringLiteral("elsewhere"));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    // This file has the name the test then opens, so any open that followed a link would reach it.
    const QString precious = testsupport::writeFile(elsewhere + QStringLiteral("/winscmd.cmd"), "precious");
    GetParam().apply(folder.path, elsewhere);

    EXPECT_EQ(platform::IsWorkFolderSafe(folder), GetParam().stillSafe);
    // Every open mode must fail, read-only included, even in the file_is_a_link case where the
    // folder itself stays safe.
    for (const QIODevice::OpenMode mode : { QIODevice::OpenMode(QIODevice::ReadOnly), QIODevice::OpenMode(QIODevice::ReadWrite),
             QIODevice::WriteOnly | QIODevice::Truncate }) {
        QFile file;
        EXPECT_FALSE(platform::OpenWorkFile(folder, QStringLiteral("winscmd.cmd"), mode, file));
    }
    // The content being unchanged shows that no open wrote or truncated through a link.
    EXPECT_EQ(testsupport::readFile(precious), QByteArray("precious"));
}

INSTANTIATE_TEST_SUITE_P(Changes, WorkFolderAfterStartUp,
    testing::Values(Change { "folder_swapped_for_a_link",
                        [](const QString& folder, const QString& elsewhere) {
                            // The old folder is kept under a new name, and a link to the private
                            // folder elsewhere takes its name.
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
        Change { "folder_replaced_by_another_of_the_users",
            [](const QString& folder, const QString&) {
                // The new folder has the same name, owner and mode as the original, yet it is
                // expected to count as unsafe.
                QDir().rename(folder, folder + QStringLiteral(".old"));
                ::mkdir(QFile::encodeName(folder).constData(), 0700);
            },
            false },
        Change { "file_is_a_link",
            [](const QString& folder, const QString& elsewhere) {
                // Only the file inside the folder is a link; the folder still passes
                // IsWorkFolderSafe, but OpenWorkFile must refuse the file.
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
    // This is the exact path MakeWorkFolder reports, which each prepare step occupies before the
    // call.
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
                // The folder is made first so that its mode can be opened to everybody.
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
    // A private folder that belongs to uid 65534 is refused even with mode 0700.
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    EXPECT_FALSE(platform::MakeWorkFolder().usable);
}

} // namespace

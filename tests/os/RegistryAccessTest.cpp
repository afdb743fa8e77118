// Which file a store may change, and how: only one the user may write, with
// its owner kept, and only where the system itself would lead the path. The
// permission rules are tried as nobody, since the suite runs as root.
#include "CaseName.h"
#include "RunAsUser.h"
#include "Sandbox.h"
#include "os/AtomicFile.h"
#include "os/LinkChain.h"
#include "os/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::hiddenFilesBelow;
using testsupport::kNobody;
using testsupport::kNogroup;
using testsupport::RunAsUser;
using testsupport::Sandbox;

namespace {

const QString kKey = QStringLiteral("Software\\Quorvel\\Lorvane");
// A whole setting file that holds the key with the value old, so a test can tell an untouched file
// (still equal to kOld) from a replaced one (containing "new").
const QByteArray kOld = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"old\"\n";
// A third account, which owns neither the files nor the folders.
constexpr uid_t kOther = 65533;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Creates the key and sets WINSServer as REG_SZ, with the appended zero counted in the size. The
// key is closed either way. The create error wins over the set error, so only ERROR_SUCCESS from
// both gives ERROR_SUCCESS.
long store(const QByteArray& text)
{
    os::HKEY handle = 0;
    const long opened = os::RegCreateKeyA(os::HKEY_CURRENT_USER, kKey, &handle);
    const QByteArray data = text + '\0';
    const long status = os::RegSetValueExA(handle, QStringLiteral("WINSServer"), 0, os::REG_SZ,
        reinterpret_cast<const uint8_t*>(data.constData()), static_cast<uint32_t>(data.size()));
    os::RegCloseKey(handle);
    return opened != os::ERROR_SUCCESS ? opened : status;
}

// The value as a fresh read through the file's path gives it.
QByteArray stored()
{
    os::HKEY handle = 0;
    os::RegOpenKeyA(os::HKEY_CURRENT_USER, kKey, &handle);
    char data[64] = {};
    uint32_t size = sizeof data;
    const long status
        = os::RegQueryValueExA(handle, QStringLiteral("WINSServer"), nullptr, nullptr, reinterpret_cast<uint8_t*>(data), &size);
    os::RegCloseKey(handle);
    // QByteArray(data) stops at the first zero of the zeroed 64-byte buffer, so the stored
    // terminator is left out; a failed query gives an empty array.
    return status == os::ERROR_SUCCESS ? QByteArray(data) : QByteArray();
}

struct stat statOf(const QString& path)
{
    struct stat st { };
    // lstat describes a link itself, not its target; on failure the test fails and the zeroed
    // struct is returned.
    EXPECT_EQ(::lstat(encoded(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// lchown changes a link's own owner, not its target's; chmod would follow a link, so the mode is
// set only on other files. A failed ASSERT ends only this helper.
void giveTo(const QString& path, uid_t owner, gid_t group, mode_t mode)
{
    ASSERT_EQ(::lchown(encoded(path).constData(), owner, group), 0) << path.toStdString();
    if (!QFileInfo(path).isSymLink()) {
        ASSERT_EQ(::chmod(encoded(path).constData(), mode), 0) << path.toStdString();
    }
}

// A sandbox that nobody may pass through, with a settings folder of nobody's.
class AsNobody : public testing::Test {
protected:
    void SetUp() override
    {
        // Handing files to nobody and running as nobody both need root.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as another user";
        // With 0711 others may pass through the sandbox but not list it or write into it.
        ASSERT_EQ(::chmod(encoded(sandbox.path()).constData(), 0711), 0);
        folder = sandbox.makeFolder(QStringLiteral("config/lorvane"));
        // Both config and config/lorvane become nobody's, so nobody may create and rename files in
        // the settings folder.
        giveTo(sandbox.path(QStringLiteral("config")), kNobody, kNogroup, 0755);
        giveTo(folder, kNobody, kNogroup, 0755);
    }

    static int storeAsNobody()
    {
        // The status is passed back from RunAsUser as an int and compared against ERROR_SUCCESS by
        // the tests.
        return RunAsUser(kNobody, kNogroup, [] { return int(store("new")); });
    }

    Sandbox sandbox;
    QString folder;
};

// Owner, group and mode given to the setting file before nobody stores, and whether that store
// must succeed.
struct Access {
    const char* label;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool stored;
    friend void PrintTo(const Access& row, std::ostream* out) { *out << row.label; }
};

class SettingFileAccess : public AsNobody, public testing::WithParamInterface<Access> { };

// The folder is the user's, so a rename would replace any file in it; the
// file itself decides, as a key without write access does.
TEST_P(SettingFileAccess, OnlyAFileTheUserMayWriteIsReplaced)
{
    const Access& row = GetParam();
    const QString file = testsupport::writeFile(os::RegistryFilePath(), kOld);
    giveTo(file, row.owner, row.group, row.mode);
    // The inode recorded here shows afterwards whether a refused store replaced the file anyway.
    const struct stat before = statOf(file);

    EXPECT_EQ(storeAsNobody() == os::ERROR_SUCCESS, row.stored);

    const struct stat after = statOf(file);
    EXPECT_EQ(testsupport::readFile(file).contains("\"WINSServer\"=\"new\""), row.stored);
    if (!row.stored) {
        EXPECT_EQ(testsupport::readFile(file), kOld);
        // Same inode: the refused store neither renamed a new file over the old one nor swapped it
        // out.
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    // Owner, group and permission bits must match in every row, also when the file was replaced,
    // so the new file takes on the old one's.
    EXPECT_EQ(after.st_uid, row.owner);
    EXPECT_EQ(after.st_gid, row.group);
    EXPECT_EQ(after.st_mode & 07777, row.mode);
    // Done or refused, a store leaves no hidden leftover anywhere below the sandbox.
    EXPECT_EQ(hiddenFilesBelow(sandbox.path()), QStringList());
}

// The read-only row is refused although nobody owns the writable folder, and root's 0644 file is
// refused because nobody may not write it.
INSTANTIATE_TEST_SUITE_P(Registry, SettingFileAccess,
    testing::Values(Access { "the user's own file", kNobody, kNogroup, 0644, true },
        Access { "the user's own file, read-only", kNobody, kNogroup, 0444, false },
        Access { "another user's file", 0, 0, 0644, false }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

TEST_F(AsNobody, RootStoringIntoAnotherUsersFileLeavesItThatUsers)
{
    const QString file = testsupport::writeFile(os::RegistryFilePath(), kOld);
    giveTo(file, kNobody, kNogroup, 0640);

    // Here root stores, not nobody; the file must still end up nobody's, with mode 0640, rather
    // than root's.
    ASSERT_EQ(store("new"), os::ERROR_SUCCESS);

    EXPECT_TRUE(testsupport::readFile(file).contains("\"WINSServer\"=\"new\""));
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNogroup);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

struct Count {
    const char* label;
    int folderLinks; // between the configuration folder's path and the folder
    int fileLinks; // from the setting file's name to the file
    bool backThroughFolders; // the last file link leads through the folder links again
    // Links the system follows to reach the file. For example, 20 folder links passed again from
    // the end give 20 + 1 + 20 = 41, and 19 give 39; 33 + 8 = 41 and 32 + 8 = 40 sit the same way
    // around the limit.
    int total() const { return folderLinks + fileLinks + (backThroughFolders ? folderLinks : 0); }
    friend void PrintTo(const Count& row, std::ostream* out) { *out << row.label; }
};

class LinkCount : public testing::TestWithParam<Count> {
protected:
    Sandbox sandbox;
};

// f1 -> f2 -> ... -> cfg, the configuration folder reached through them; and
// cfg/lorvane/registry.reg -> link1.reg -> ... -> real.reg.
TEST_P(LinkCount, AWriteCountsTheLinksOfTheWholePathAsTheSystemDoes)
{
    const Count& row = GetParam();
    const QString lorvane = sandbox.makeFolder(QStringLiteral("cfg/lorvane"));
    for (int i = 1; i <= row.folderLinks; ++i) {
        // Relative links: fi points at f(i+1) and the last at cfg. With folderLinks 3: f1 -> f2,
        // f2 -> f3, f3 -> cfg.
        const QByteArray next = i == row.folderLinks ? "cfg" : "f" + QByteArray::number(i + 1);
        ASSERT_EQ(::symlink(next.constData(), encoded(sandbox.path(QStringLiteral("f%1").arg(i))).constData()), 0);
    }
    // With no folder links the configuration folder is cfg itself.
    sandbox.setEnv("XDG_CONFIG_HOME", encoded(sandbox.path(row.folderLinks > 0 ? QStringLiteral("f1") : QStringLiteral("cfg"))));
    const QString real = testsupport::writeFile(lorvane + QStringLiteral("/real.reg"), kOld);
    for (int i = 0; i < row.fileLinks; ++i) {
        const QString at = lorvane + (i == 0 ? QStringLiteral("/registry.reg") : QStringLiteral("/link%1.reg").arg(i));
        // With fileLinks 2: registry.reg -> link1.reg, link1.reg -> real.reg.
        QString target = i + 1 < row.fileLinks ? QStringLiteral("link%1.reg").arg(i + 1) : QStringLiteral("real.reg");
        if (i + 1 == row.fileLinks && row.backThroughFolders)
            target = sandbox.path(QStringLiteral("f1/lorvane/real.reg"));
        ASSERT_EQ(::symlink(encoded(target).constData(), encoded(at).constData()), 0);
    }
    // Asked for after XDG_CONFIG_HOME is set, so the path leads through the folder links.
    const QString file = os::RegistryFilePath();
    const bool within = row.total() <= os::kMaxLinksFollowed;

    // Within the limit the write goes through to real.reg; beyond it the whole write fails with
    // ELOOP.
    EXPECT_EQ(os::WriteFileAtomically(file, kOld + "\"Other\"=\"x\"\n"), within ? 0 : ELOOP);

    EXPECT_EQ(testsupport::readFile(real), within ? kOld + "\"Other\"=\"x\"\n" : kOld);
    // The links plus real.reg and nothing else, hidden files included: a write leaves no file of
    // its own beside them.
    EXPECT_EQ(QDir(lorvane).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), row.fileLinks + 1);
    EXPECT_EQ(hiddenFilesBelow(sandbox.path()), QStringList());
    if (!within) {
        // What is refused is what the system refuses, and a store fails too.
        EXPECT_EQ(::open(encoded(file).constData(), O_RDONLY | O_CLOEXEC), -1);
        EXPECT_EQ(errno, ELOOP);
        EXPECT_NE(store("new"), os::ERROR_SUCCESS);
        EXPECT_EQ(testsupport::readFile(real), kOld);
    } else if (row.total() <= 8) {
        // Read back through the system; only on a short chain, whose count
        // the system keeps even when it retries a lookup.
        ASSERT_EQ(store("new"), os::ERROR_SUCCESS);
        EXPECT_EQ(stored(), "new");
    }
}

INSTANTIATE_TEST_SUITE_P(Registry, LinkCount,
    testing::Values(Count { "33 in the folders and 8 at the end", 33, 8, false },
        Count { "32 in the folders and 8 at the end", 32, 8, false },
        Count { "40 in the folders and 1 at the end", 40, 1, false },
        Count { "39 in the folders and 1 at the end", 39, 1, false },
        Count { "20 in the folders, passed again from the end", 20, 1, true },
        Count { "19 in the folders, passed again from the end", 19, 1, true },
        Count { "3 in the folders and 2 at the end", 3, 2, false },
        Count { "2 in the folders, passed again from the end", 2, 1, true }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// On and Off force the protected-link rule; AsTheSystemHasIt passes -1 and takes the expected
// outcome from a real open by nobody.
enum class Rule { On, Off, AsTheSystemHasIt };
enum class Place { InTheFolders, AtTheEnd };

void PrintTo(Rule rule, std::ostream* out)
{
    *out << (rule == Rule::On ? "rule on" : rule == Rule::Off ? "rule off" : "rule as the system has it");
}

void PrintTo(Place place, std::ostream* out)
{
    *out << (place == Place::InTheFolders ? "in the folders" : "at the end");
}

struct Owner {
    const char* label;
    uid_t uid;
    friend void PrintTo(const Owner& row, std::ostream* out) { *out << row.label; }
};

class StickyFolderLink : public AsNobody, public testing::WithParamInterface<std::tuple<Place, Owner, Rule>> {
protected:
    // Resetting to -1 keeps a forced rule from carrying over into later tests in this process.
    ~StickyFolderLink() override { os::SetProtectedSymlinksForTesting(-1); }
};

// A link that nobody follows out of a folder of root's that everybody may
// write into (as /tmp is), to a setting file of nobody's own.
TEST_P(StickyFolderLink, IsFollowedOnlyWhereTheSystemWould)
{
    const auto& [place, owner, rule] = GetParam();
    const QString mine = sandbox.makeFolder(QStringLiteral("mine/lorvane"));
    giveTo(sandbox.path(QStringLiteral("mine")), kNobody, kNogroup, 0755);
    giveTo(mine, kNobody, kNogroup, 0755);
    const QString real = testsupport::writeFile(mine + QStringLiteral("/registry.reg"), kOld);
    giveTo(real, kNobody, kNogroup, 0644);
    QString shared;
    QString link;
    if (place == Place::InTheFolders) {
        shared = sandbox.makeFolder(QStringLiteral("shared"));
        link = shared + QStringLiteral("/cfg");
        // In the folders, shared/cfg is a link to mine and serves as XDG_CONFIG_HOME, so the link
        // is a step on the way to the file.
        ASSERT_TRUE(QFile::link(sandbox.path(QStringLiteral("mine")), link));
        sandbox.setEnv("XDG_CONFIG_HOME", encoded(link));
    } else {
        shared = folder;
        // At the end, the setting file's own name in nobody's folder is a link to real.
        link = os::RegistryFilePath();
        ASSERT_TRUE(QFile::link(real, link));
    }
    // Root's, sticky and writable by all. At the end this is the settings folder itself.
    giveTo(shared, 0, 0, 01777);
    // The uid is used as the group too; giveTo skips the mode on a link.
    giveTo(link, owner.uid, owner.uid, 0);
    const QString file = os::RegistryFilePath();

    bool followed = false;
    if (rule == Rule::AsTheSystemHasIt) {
        os::SetProtectedSymlinksForTesting(-1);
        followed = RunAsUser(kNobody, kNogroup, [&file] {
            const int fd = ::open(encoded(file).constData(), O_RDONLY | O_CLOEXEC);
            // 0 when opened, 1 on EACCES, 2 on any other failure; only 0 counts as followed.
            return fd >= 0 ? 0 : errno == EACCES ? 1 : 2;
        }) == 0;
    } else {
        os::SetProtectedSymlinksForTesting(rule == Rule::On ? 1 : 0);
        // Off always follows. On follows a link whose owner is the follower (nobody) or the
        // folder's owner (root), so only kOther's link is refused.
        followed = rule == Rule::Off || owner.uid != kOther;
    }

    // The store must follow the link exactly when the system would, no more and no less.
    EXPECT_EQ(storeAsNobody() == os::ERROR_SUCCESS, followed);

    EXPECT_EQ(testsupport::readFile(real).contains("\"WINSServer\"=\"new\""), followed);
    if (!followed) {
        EXPECT_EQ(testsupport::readFile(real), kOld);
    }
    // Nothing made in the shared folder, nor anywhere else.
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList { QFileInfo(link).fileName() });
    // No hidden leftover below the sandbox either.
    EXPECT_EQ(hiddenFilesBelow(sandbox.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Registry, StickyFolderLink,
    testing::Combine(testing::Values(Place::InTheFolders, Place::AtTheEnd),
        testing::Values(Owner { "the user's", kNobody }, Owner { "the folder owner's", 0 }, Owner { "another user's", kOther }),
        testing::Values(Rule::On, Rule::Off, Rule::AsTheSystemHasIt)),
    [](const auto& info) {
        // Name parts come from the place, the owner's label through CaseName, and the rule, so
        // each of the 18 combinations gets its own name.
        const Rule rule = std::get<2>(info.param);
        const char* ruleName = rule == Rule::On ? "_rule_on" : rule == Rule::Off ? "_rule_off" : "_rule_as_the_system_has_it";
        return std::string(std::get<0>(info.param) == Place::InTheFolders ? "in_the_folders_" : "at_the_end_")
            + testsupport::CaseName(std::get<1>(info.param).label) + ruleName;
    });

} // namespace

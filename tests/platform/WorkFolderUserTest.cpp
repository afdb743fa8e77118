// The way to the work folder as an ordinary user walks it: it needs the
// permissions the system needs to reach the folder, and no more; a folder
// writable by a group that holds the user alone is as good as the user's own.
#include "CaseName.h"
#include "Sandbox.h"
#include "ScopedCurrentFolder.h"
#include "ScopedUser.h"
#include "platform/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

using testsupport::Sandbox;
using testsupport::ScopedUser;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

struct Account {
    uid_t uid;
    gid_t gid;
    QByteArray name;
};

std::vector<Account> allAccounts()
{
    std::vector<Account> accounts;
    ::setpwent();
    while (const passwd* pw = ::getpwent())
        accounts.push_back({ pw->pw_uid, pw->pw_gid, pw->pw_name });
    ::endpwent();
    return accounts;
}

QByteArrayList membersOf(gid_t gid)
{
    QByteArrayList members;
    if (const group* gr = ::getgrgid(gid)) {
        for (char** m = gr->gr_mem; *m; ++m)
            members << *m;
    }
    return members;
}

// An ordinary account whose primary group no other account has, and whose
// group lists no one else: the user-private group of umask 002.
std::optional<Account> accountAloneInItsGroup()
{
    const std::vector<Account> accounts = allAccounts();
    for (const Account& a : accounts) {
        if (a.uid == 0 || a.uid == kNobody || !::getgrgid(a.gid))
            continue;
        const bool shared
            = std::any_of(accounts.begin(), accounts.end(), [&](const Account& b) { return b.gid == a.gid && b.uid != a.uid; });
        const QByteArrayList members = membersOf(a.gid);
        if (!shared && std::all_of(members.begin(), members.end(), [&](const QByteArray& m) { return m == a.name; }))
            return a;
    }
    return std::nullopt;
}

// An ordinary account whose primary group is another account's as well.
std::optional<Account> accountSharingItsGroup()
{
    const std::vector<Account> accounts = allAccounts();
    for (const Account& a : accounts) {
        if (a.uid == 0 || !::getgrgid(a.gid))
            continue;
        if (std::any_of(accounts.begin(), accounts.end(), [&](const Account& b) { return b.gid == a.gid && b.uid != a.uid; }))
            return a;
    }
    return std::nullopt;
}

// A group made for the test, whose member list names nobody, so that the
// case does not hang on what groups the system happens to have; removed
// when it goes.
class GroupListingNobody final {
public:
    GroupListingNobody()
    {
        // A group left by a run that was killed goes first.
        QProcess::execute(QStringLiteral("groupdel"), { m_name });
        if (QProcess::execute(QStringLiteral("groupadd"), { m_name }) != 0
            || QProcess::execute(QStringLiteral("gpasswd"), { QStringLiteral("-M"), QStringLiteral("nobody"), m_name }) != 0)
            return;
        if (const group* gr = ::getgrnam(m_name.toLocal8Bit().constData()))
            m_gid = gr->gr_gid;
    }
    ~GroupListingNobody() { QProcess::execute(QStringLiteral("groupdel"), { m_name }); }
    GroupListingNobody(const GroupListingNobody&) = delete;
    GroupListingNobody& operator=(const GroupListingNobody&) = delete;

    std::optional<gid_t> gid() const { return m_gid; }

private:
    const QString m_name = QStringLiteral("lorvane-test-%1").arg(::getpid());
    std::optional<gid_t> m_gid;
};

QString makeFolder(const QString& path, uid_t owner, gid_t group, mode_t mode)
{
    QDir().mkpath(path);
    const QByteArray native = QFile::encodeName(path);
    EXPECT_EQ(::chown(native.constData(), owner, group), 0);
    EXPECT_EQ(::chmod(native.constData(), mode), 0);
    return path;
}

// The work folder made as another user, used for a file and deleted by
// that user; false at the first step that fails.
void expectUsedAndDeleted(const platform::WorkFolder& folder)
{
    EXPECT_TRUE(folder.usable) << qPrintable(folder.refusal);
    EXPECT_EQ(folder.refusal, QString());
    EXPECT_TRUE(platform::IsWorkFolderSafe(folder));
    QFile file;
    ASSERT_TRUE(platform::OpenWorkFile(folder, QStringLiteral("winscmd.cmd"), QIODevice::WriteOnly, file));
    EXPECT_EQ(file.write("WINSDMP\r\n"), 9);
    file.close();
    EXPECT_EQ(platform::DeleteFolder(folder.path), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.path));
}

// Folders on the way that the user may search and not read: the system
// passes them, so the walk must too.
struct SearchOnly {
    const char* name;
    // Lays out the way below the sandbox (which nobody may search) and gives
    // the TEMP at its end.
    QString (*make)(const Sandbox&);
};

class WorkFolderWayAsUser : public testing::TestWithParam<SearchOnly> { };

TEST_P(WorkFolderWayAsUser, PassesFoldersTheUserMaySearchButNotRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    Sandbox sandbox;
    ::chmod(QFile::encodeName(sandbox.path()).constData(), 0711);
    const QString temp = GetParam().make(sandbox);
    sandbox.setEnv("TEMP", QFile::encodeName(temp));
    const ScopedUser nobody(kNobody, kNogroup);
    ASSERT_TRUE(nobody.acting());
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_EQ(folder.path, temp + QStringLiteral("/Lorvane"));
    expectUsedAndDeleted(folder);
}

INSTANTIATE_TEST_SUITE_P(Ways, WorkFolderWayAsUser,
    testing::Values(SearchOnly { "root's home folder at 0711",
                        [](const Sandbox& s) {
                            makeFolder(s.path(QStringLiteral("home")), 0, 0, 0711);
                            return makeFolder(s.path(QStringLiteral("home/user")), kNobody, kNogroup, 0700);
                        } },
        SearchOnly { "the user's own folder at 0311 on the way",
            [](const Sandbox& s) {
                const QString tmp = makeFolder(s.path(QStringLiteral("user/tmp")), kNobody, kNogroup, 0700);
                makeFolder(s.path(QStringLiteral("user")), kNobody, kNogroup, 0311);
                return tmp;
            } },
        SearchOnly { "the user's own folder at 0300 on the way",
            [](const Sandbox& s) {
                const QString tmp = makeFolder(s.path(QStringLiteral("user/tmp")), kNobody, kNogroup, 0700);
                makeFolder(s.path(QStringLiteral("user")), kNobody, kNogroup, 0300);
                return tmp;
            } },
        SearchOnly { "temp itself at 0300",
            [](const Sandbox& s) { return makeFolder(s.path(QStringLiteral("user")), kNobody, kNogroup, 0300); } }),
    [](const testing::TestParamInfo<SearchOnly>& info) { return testsupport::CaseName(info.param.name); });

// A folder writable by its group, as umask 002 leaves it, below which the
// user's TEMP lies.
TEST(WorkFolderGroup, AFolderOfTheUsersPrivateGroupIsUsedAndOneOfASharedGroupIsNot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const std::optional<Account> alone = accountAloneInItsGroup();
    const std::optional<Account> sharing = accountSharingItsGroup();
    if (!alone || !sharing)
        GTEST_SKIP() << "no account alone in its group, or none sharing its group, on this system";
    struct Case {
        const char* name;
        Account user;
        gid_t folderGroup;
        bool used;
    };
    std::vector<Case> cases { { "the user's private group", *alone, alone->gid, true },
        { "a primary group of another account too", *sharing, sharing->gid, false } };
    const GroupListingNobody listing;
    ASSERT_TRUE(listing.gid().has_value()) << "groupadd or gpasswd failed";
    cases.push_back({ "a group listing another member", *alone, *listing.gid(), false });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        ::chmod(QFile::encodeName(sandbox.path()).constData(), 0711);
        const QString shared = makeFolder(sandbox.path(QStringLiteral("shared")), c.user.uid, c.folderGroup, 0775);
        const QString temp = makeFolder(shared + QStringLiteral("/temp"), c.user.uid, c.user.gid, 0700);
        sandbox.setEnv("TEMP", QFile::encodeName(temp));
        const ScopedUser user(c.user.uid, c.user.gid);
        ASSERT_TRUE(user.acting());
        const platform::WorkFolder folder = platform::MakeWorkFolder();
        if (c.used) {
            expectUsedAndDeleted(folder);
            continue;
        }
        EXPECT_FALSE(folder.usable);
        EXPECT_TRUE(folder.refusal.contains(QStringLiteral("other users may write in '%1'").arg(shared)))
            << qPrintable(folder.refusal);
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// Without TEMP and a runtime folder the fallback goes below the system's
// temporary folder; a TMPDIR that names no folder by an absolute path must
// not put it at the root or wherever the program was started.
TEST(WorkFolderFallback, GoesBelowTmpWhenTmpdirNamesNoFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const QString own = QStringLiteral("/tmp/lorvane-%1").arg(kNobody);
    const bool ownThereBefore = QFileInfo::exists(own);
    for (const QByteArray& tmpdir :
        { QByteArray("tmp"), QByteArray("no-such-folder"), QByteArray("/no/such/folder"), QByteArray() }) {
        SCOPED_TRACE(tmpdir.constData());
        Sandbox sandbox;
        ::chmod(QFile::encodeName(sandbox.path()).constData(), 0711);
        ::chmod(QFile::encodeName(sandbox.path(QStringLiteral("tmp"))).constData(), 01777);
        sandbox.setEnv("TEMP", QByteArray());
        sandbox.setEnv("XDG_RUNTIME_DIR", QByteArray());
        sandbox.setEnv("TMPDIR", tmpdir);
        const testsupport::ScopedCurrentFolder current(sandbox.path());
        ASSERT_TRUE(current.entered());
        const ScopedUser nobody(kNobody, kNogroup);
        ASSERT_TRUE(nobody.acting());
        const platform::WorkFolder folder = platform::MakeWorkFolder();
        EXPECT_EQ(folder.path, own + QStringLiteral("/Lorvane"));
        if (!ownThereBefore) {
            EXPECT_TRUE(folder.usable) << qPrintable(folder.refusal);
            platform::DeleteFolder(own);
        }
        EXPECT_EQ(QDir(sandbox.path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

} // namespace

/*
 * Checks DeleteFolder against a real temporary tree in a Sandbox: which paths it refuses, that it
 * removes whole trees including read-only entries and links without following them, and where it
 * stops when a step fails. FailingFileSystem installs itself as the active os::FileSystem for its
 * lifetime and passes every call through to the real one, except calls a test's failWith picks to
 * fail with a chosen error number. It also records each entry that was actually deleted, in order.
 * Refusals come from a table of path cases; failure tests count calls in listing order to pick
 * which entry fails.
 */
#include "Sandbox.h"
#include "os/FileSystem.h"
#include "platform/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using platform::DeleteFolder;
using testsupport::Sandbox;

namespace {

void touch(const QString& path)
{
    testsupport::writeFile(path, "x");
}

bool exists(const QString& path)
{
    // QFileInfo::exists follows links, so a link whose target is gone reports false; isSymLink
    // still sees the link itself.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Passes every call to the real file system, except those a test picks to
// fail with an error number of its choice; records the order of deletes.
class FailingFileSystem final : public os::FileSystem {
public:
    // Every file system call made while this object lives goes through it; the destructor sets no
    // override again, so the fake must not outlive the test body.
    FailingFileSystem() { os::SetFileSystem(this); }
    ~FailingFileSystem() override { os::SetFileSystem(nullptr); }

    // A return of 0 means "do the real call"; any other value is returned as the error and the
    // real call is skipped.
    std::function<int(const QString& op, const QString& path)> failWith = [](const QString&, const QString&) { return 0; };
    QStringList deleted;

    int getAttr(const QString& path, uint32_t& attributes) override
    {
        if (int error = failWith(QStringLiteral("getAttr"), path))
            return error;
        return FileSystem::getAttr(path, attributes);
    }
    int setAttr(const QString& path, uint32_t attributes) override
    {
        if (int error = failWith(QStringLiteral("setAttr"), path))
            return error;
        return FileSystem::setAttr(path, attributes);
    }
    int kill(const QString& path) override
    {
        if (int error = failWith(QStringLiteral("kill"), path))
            return error;
        // Only successful real deletes are recorded, so deleted lists exactly what is gone, in the
        // order it went.
        const int result = FileSystem::kill(path);
        if (result == 0)
            deleted.append(path);
        return result;
    }
    int rmDir(const QString& path) override
    {
        if (int error = failWith(QStringLiteral("rmDir"), path))
            return error;
        const int result = FileSystem::rmDir(path);
        if (result == 0)
            deleted.append(path);
        return result;
    }
};

struct RefusedCase {
    const char* name;
    std::function<QString(Sandbox&)> path;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class DeleteFolderRefuses : public testing::TestWithParam<RefusedCase> { };

TEST_P(DeleteFolderRefuses, ReturnsMinusOneAndTouchesNothing)
{
    Sandbox sandbox;
    const QString keep = sandbox.path(QStringLiteral("keep/file.txt"));
    touch(keep);
    const QString path = GetParam().path(sandbox);
    // Some paths name the root: a delete that got past the refusal must
    // change nothing there either, so every change fails and is noted.
    FailingFileSystem fs;
    QStringList attempted;
    // Attribute reads pass so the refusal checks can still inspect the path; every change is
    // logged and fails with EPERM, so even a delete that got past the refusal leaves the root
    // untouched.
    fs.failWith = [&](const QString& op, const QString& entry) {
        if (op == QLatin1String("getAttr"))
            return 0;
        attempted << op + QLatin1Char(' ') + entry;
        return EPERM;
    };
    // -1 is the refusal result, distinct from the error numbers a failed step returns.
    EXPECT_EQ(DeleteFolder(path), -1);
    EXPECT_TRUE(attempted.isEmpty()) << attempted.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(exists(keep));
}

INSTANTIATE_TEST_SUITE_P(Paths, DeleteFolderRefuses,
    testing::Values(RefusedCase { "empty", [](Sandbox&) { return QString(); } },
        RefusedCase { "blanks_only", [](Sandbox&) { return QStringLiteral("    "); } },
        RefusedCase { "bare_name", [](Sandbox&) { return QStringLiteral("keep"); } },
        RefusedCase { "root", [](Sandbox&) { return QStringLiteral("/"); } },
        RefusedCase { "root_with_blanks", [](Sandbox&) { return QStringLiteral("  /  "); } },
        RefusedCase { "root_twice", [](Sandbox&) { return QStringLiteral("//"); } },
        RefusedCase { "root_thrice", [](Sandbox&) { return QStringLiteral("///"); } },
        RefusedCase { "root_twice_with_blanks", [](Sandbox&) { return QStringLiteral(" // "); } },
        RefusedCase { "root_dot", [](Sandbox&) { return QStringLiteral("/."); } },
        RefusedCase { "root_dot_slash", [](Sandbox&) { return QStringLiteral("/./"); } },
        RefusedCase { "root_dot_dot", [](Sandbox&) { return QStringLiteral("/.."); } },
        RefusedCase { "root_dot_dot_slash", [](Sandbox&) { return QStringLiteral("/../"); } },
        RefusedCase { "root_dots_mixed", [](Sandbox&) { return QStringLiteral("/./../."); } },
        RefusedCase { "a_folder_and_up_to_the_root",
            [](Sandbox& s) {
                // Climbs one level more than the sandbox path has slashes: for a sandbox at
                // /tmp/sb that is 2+1 levels, giving /tmp/sb/keep/../../.. which resolves to the
                // root.
                return s.path(QStringLiteral("keep")) + QStringLiteral("/..").repeated(s.path().count(QLatin1Char('/')) + 1);
            } },
        RefusedCase { "nothing_there", [](Sandbox& s) { return s.path(QStringLiteral("missing/folder")); } },
        RefusedCase { "a_file", [](Sandbox& s) { return s.path(QStringLiteral("keep/file.txt")); } },
        RefusedCase { "link_to_a_folder",
            [](Sandbox& s) {
                const QString link = s.path(QStringLiteral("link"));
                // The link's target is a real folder, yet the link itself must be refused, not
                // followed.
                QFile::link(s.path(QStringLiteral("keep")), link);
                return link;
            } }),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(DeleteFolder, DeletesAWholeTreeWithBlanksAroundAndAFinalSlash)
{
    Sandbox sandbox;
    const QString root = sandbox.path(QStringLiteral("work"));
    touch(root + "/winscmd.cmd");
    touch(root + "/WINS.TXT");
    touch(root + "/.hidden");
    touch(root + "/a/b/c/deep.txt");
    touch(root + "/a/.dot/x");
    touch(root + "/d/readonly.txt");
    QDir().mkpath(root + "/empty");
    // A read-only file must still be deleted.
    QFile::setPermissions(root + "/d/readonly.txt", QFile::ReadOwner);
    // A read-only folder: on Linux its entries cannot go until it is writable.
    ::chmod(QFile::encodeName(root + "/a/b").constData(), 0555);

    // Blanks on both sides and a final slash must be trimmed away before the folder is found.
    EXPECT_EQ(DeleteFolder(QStringLiteral("  ") + root + QStringLiteral("/  ")), 0);
    EXPECT_FALSE(exists(root));
}

TEST(DeleteFolder, RemovesALinkInsideTheTreeButNeverWhatItPointsTo)
{
    Sandbox sandbox;
    const QString outside = sandbox.path(QStringLiteral("outside"));
    touch(outside + "/precious.txt");
    // The target is made read-only so the last check can tell whether the delete made it writable
    // through a link.
    QFile::setPermissions(outside + "/precious.txt", QFile::ReadOwner);
    const QString root = sandbox.path(QStringLiteral("work"));
    touch(root + "/file");
    QDir().mkpath(root + "/sub");
    QFile::link(outside, root + "/sub/to-outside");
    QFile::link(outside + "/precious.txt", root + "/to-file");

    EXPECT_EQ(DeleteFolder(root), 0);
    EXPECT_FALSE(exists(root));
    // Deleting the tree removes both links but leaves the folder and file they point to, and it
    // does not change the file's permissions.
    EXPECT_TRUE(exists(outside + "/precious.txt"));
    // Making entries writable never reaches through a link either.
    EXPECT_EQ(QFile::permissions(outside + "/precious.txt") & QFile::WriteOwner, 0);
}

TEST(DeleteFolder, AFileThatCannotBeDeletedStopsTheDeleteThere)
{
    Sandbox sandbox;
    const QString root = sandbox.path(QStringLiteral("work"));
    for (const char* name : { "f1", "f2", "f3", "f4" })
        touch(root + "/" + name);
    touch(root + "/sub/inner");

    FailingFileSystem fs;
    int killed = 0;
    QString failed;
    // The second file in listing order cannot be deleted.
    fs.failWith = [&](const QString& op, const QString& path) {
        // The counter only rises on kill calls, so the second file delete fails, whichever file
        // that is in listing order.
        if (op == QLatin1String("kill") && ++killed == 2) {
            failed = path;
            return EBUSY;
        }
        return 0;
    };
    // The injected error number comes back as the result unchanged.
    EXPECT_EQ(DeleteFolder(root), EBUSY);
    // Only the first file went: the delete stops at the failure rather than skipping to the next
    // entry.
    ASSERT_EQ(fs.deleted.size(), 1);
    EXPECT_FALSE(exists(fs.deleted.first()));
    EXPECT_TRUE(exists(failed));
    // The files after it, every sub-folder and the folder itself stay.
    int left = 0;
    for (const char* name : { "f1", "f2", "f3", "f4" })
        left += exists(root + "/" + name) ? 1 : 0;
    // The failed file plus the two listed after it remain.
    EXPECT_EQ(left, 3);
    EXPECT_TRUE(exists(root + "/sub/inner"));
}

TEST(DeleteFolder, ASubFolderFailureIsReturnedUnchangedAndLaterSubFoldersStay)
{
    struct Case {
        const char* name;
        int injected;
        int expected;
    };
    // An error number from rmDir is returned as is, while ENOENT injected into the sub-folder's
    // own attribute check makes it give up without deleting anything, which shows as -1.
    for (const Case& c : { Case { "error number", EACCES, EACCES }, Case { "nothing done", ENOENT, -1 } }) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const QString root = sandbox.path(QStringLiteral("work"));
        touch(root + "/top.txt");
        for (const char* name : { "s1", "s2", "s3" })
            touch(root + "/" + name + "/inner.txt");

        FailingFileSystem fs;
        QString victim;
        std::map<QString, int> attrReads;
        int ownSteps = 0;
        // Matches only direct children whose names start with s: for a root /tmp/sb/work (3
        // slashes), /tmp/sb/work/s2 has 4 and passes, /tmp/sb/work/s2/inner.txt has 5 and does
        // not.
        const auto isSub = [&](const QString& path) {
            return path.startsWith(root + "/s") && path.count(QLatin1Char('/')) == root.count(QLatin1Char('/')) + 1;
        };
        // The second sub-folder in listing order fails: either its removal,
        // or its own check (the parent has read its attributes once already
        // while listing, so the second read is the sub-folder's own).
        fs.failWith = [&](const QString& op, const QString& path) {
            if (!isSub(path))
                return 0;
            bool hit = false;
            // attrReads counts per path, while ownSteps counts across sub-folders, so the hit
            // lands on the second sub-folder reached.
            if (c.expected == -1 && op == QLatin1String("getAttr") && ++attrReads[path] == 2)
                hit = ++ownSteps == 2;
            if (c.expected != -1 && op == QLatin1String("rmDir"))
                hit = ++ownSteps == 2;
            if (!hit)
                return 0;
            victim = path;
            return c.injected;
        };
        EXPECT_EQ(DeleteFolder(root), c.expected);
        ASSERT_FALSE(victim.isEmpty());
        // top.txt is already gone even though a sub-folder failed.
        EXPECT_FALSE(exists(root + "/top.txt")); // files go before sub-folders
        EXPECT_TRUE(exists(root));
        EXPECT_TRUE(exists(victim));
        int remaining = 0;
        for (const char* name : { "s1", "s2", "s3" })
            remaining += exists(root + "/" + name) ? 1 : 0;
        // The sub-folder before the victim was removed; the victim and the one after it stay.
        EXPECT_EQ(remaining, 2); // the victim and the one after it
    }
}

} // namespace

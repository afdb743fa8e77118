// The shell layer: what reaches the desktop's opener, and what does not.
#include "os/ShellExecute.h"
#include "FakeOpener.h"
#include "os/Process.h"
#include "tests/support/Sandbox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using helptest::FakeOpener;

namespace {

// The fixture folder holds two empty files, one of them named like a command-line option.
class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : { "Lorvane.chm", "-rf" })
            testsupport::writeFile(folder.filePath(QString::fromLatin1(name)), {});
    }

    // Passes owner 0, no parameters and the normal show command. The tests read a result above 32
    // as success, and an `SE_ERR_` code as a refusal.
    os::HINSTANCE open(const QString& file, const QString& directory, const QString& operation = QStringLiteral("open"))
    {
        return os::ShellExecuteA(0, operation, file, QString(), directory, os::SW_SHOWNORMAL);
    }

    QTemporaryDir folder;
};

TEST_F(ShellExecute, OpensAFileByItsNameInTheDirectory)
{
    FakeOpener opener;
    // A bare name is resolved against the given directory, so the opener gets the joined full
    // path.
    EXPECT_GT(open(QStringLiteral("Lorvane.chm"), folder.path()), 32);
    ASSERT_TRUE(opener.waitForStarts(1));
    EXPECT_EQ(opener.starts(), QStringList { "[" + folder.filePath(QStringLiteral("Lorvane.chm")) + "]" });
}

TEST_F(ShellExecute, OpensAFileGivenWithItsPathWhateverTheDirectory)
{
    FakeOpener opener;
    // The directory "1" is not the file's folder. Because the file is given with its absolute
    // path, the directory plays no part.
    EXPECT_GT(open(folder.filePath(QStringLiteral("Lorvane.chm")), QStringLiteral("1")), 32);
    ASSERT_TRUE(opener.waitForStarts(1));
    EXPECT_EQ(opener.starts(), QStringList { "[" + folder.filePath(QStringLiteral("Lorvane.chm")) + "]" });
}

TEST_F(ShellExecute, HandsAWebAddressOnAsItIsWithoutItsParameters)
{
    FakeOpener opener;
    // Both the parameters and the directory are ignored for a web address. The single bracket in
    // the log shows that the address alone was passed.
    EXPECT_GT(os::ShellExecuteA(0, QStringLiteral("open"), QStringLiteral("https://lorvane.example.org"), QStringLiteral("1"),
                  QStringLiteral("1"), os::SW_SHOWNORMAL),
        32);
    ASSERT_TRUE(opener.waitForStarts(1));
    EXPECT_EQ(opener.starts(), QStringList { "[https://lorvane.example.org]" });
}

TEST_F(ShellExecute, ANameThatLooksLikeAnOptionReachesTheOpenerAsAPath)
{
    FakeOpener opener;
    EXPECT_GT(open(QStringLiteral("-rf"), folder.path()), 32);
    ASSERT_TRUE(opener.waitForStarts(1));
    // The opener gets the full path, which starts with the temporary folder's path rather than a
    // dash. The single bracketed argument shows that no separate option was passed.
    EXPECT_EQ(opener.starts(), QStringList { "[" + folder.filePath(QStringLiteral("-rf")) + "]" });
}

// One row of the refusal table. `name` becomes the test's name, and `result` is the code the call
// must return.
struct Refusal {
    const char* name;
    const char* file;
    const char* operation;
    bool openerInstalled;
    os::HINSTANCE result;
};

// This fixture inherits the folder and its two files, so "Lorvane.chm" exists and only the
// operation, the name or the missing opener causes the refusal.
class ShellExecuteRefusal : public ShellExecute, public ::testing::WithParamInterface<Refusal> { };

TEST_P(ShellExecuteRefusal, StartsNothingAndSaysWhyInItsResult)
{
    // The opener is built before the call, so PATH holds either the logging script or nothing at
    // all.
    FakeOpener opener(GetParam().openerInstalled);
    EXPECT_EQ(
        open(QString::fromLatin1(GetParam().file), folder.path(), QString::fromLatin1(GetParam().operation)), GetParam().result);
    // Whether a start was made is settled before the call returns; a later
    // good request shows that nothing came before it.
    if (GetParam().openerInstalled) {
        ASSERT_GT(open(QStringLiteral("Lorvane.chm"), folder.path()), 32);
        ASSERT_TRUE(opener.waitForStarts(1));
        EXPECT_EQ(opener.starts(), QStringList { "[" + folder.filePath(QStringLiteral("Lorvane.chm")) + "]" });
    }
}

// A missing file and an empty name give file-not-found. No opener on PATH, whether for a file or
// for an address, gives no-association. So does any operation other than "open", even when the
// opener and the file exist.
INSTANTIATE_TEST_SUITE_P(Cases, ShellExecuteRefusal,
    ::testing::Values(Refusal { "missing_file", "Missing.chm", "open", true, os::SE_ERR_FNF },
        Refusal { "empty_name", "", "open", true, os::SE_ERR_FNF },
        Refusal { "no_opener", "Lorvane.chm", "open", false, os::SE_ERR_NOASSOC },
        Refusal { "no_opener_for_an_address", "https://lorvane.example.org", "open", false, os::SE_ERR_NOASSOC },
        Refusal { "other_operation", "Lorvane.chm", "print", true, os::SE_ERR_NOASSOC }),
    [](const auto& info) { return std::string(info.param.name); });

// The watcher gets the arguments exactly as passed, even for a request that is then refused. No
// opener is installed, so nothing starts.
TEST_F(ShellExecute, ShowsEachRequestToItsWatcherAsGiven)
{
    FakeOpener opener(false);
    os::ShellExecuteA(77, QStringLiteral("open"), QStringLiteral("Missing.chm"), QStringLiteral("p"), QStringLiteral("d"), 1);
    ASSERT_EQ(opener.requests.size(), 1u);
    const os::ShellRequest& request = opener.requests.front();
    // An arbitrary owner value is passed through unchanged, not checked against any real window.
    EXPECT_EQ(request.owner, 77);
    EXPECT_EQ(request.operation, "open");
    EXPECT_EQ(request.file, "Missing.chm");
    EXPECT_EQ(request.parameters, "p");
    EXPECT_EQ(request.directory, "d");
    EXPECT_EQ(request.showCmd, 1);
}

} // namespace

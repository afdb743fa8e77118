// A work folder that the close could not delete is never made: its path must
// fit what the system resolves, and its way what the walk can hold open.
#include "Sandbox.h"
#include "platform/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;

namespace {

// A chain of folders below the sandbox, made one step at a time, as no path
// past the system's limit can be made by name. The chain is cut in pieces
// short enough for the sandbox to remove when it goes.
class DeepChain final {
public:
    // Folders below the sandbox's TEMP until the path is that long.
    DeepChain(const Sandbox& sandbox, qsizetype length)
        : m_sandbox(sandbox)
    {
        m_path = QFile::encodeName(sandbox.temp());
        int fd = ::open(m_path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        while (m_path.size() < length && fd >= 0) {
            const qsizetype left = length - m_path.size() - 1;
            const QByteArray name(left > 250 ? 200 : left, 'n');
            ::mkdirat(fd, name.constData(), 0700);
            m_folders.push_back(fd);
            m_names.push_back(name);
            fd = ::openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_path += '/' + name;
        }
        m_folders.push_back(fd);
    }
    ~DeepChain()
    {
        // Every 8th folder moves up to the sandbox, so that no piece is
        // longer than Qt's removal can name.
        const int sandbox = ::open(QFile::encodeName(m_sandbox.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (size_t i = 8; i < m_names.size(); i += 8)
            ::renameat(m_folders[i], m_names[i].constData(), sandbox, ("piece" + QByteArray::number(qulonglong(i))).constData());
        ::close(sandbox);
        for (const int fd : m_folders)
            ::close(fd);
    }
    QByteArray path() const { return m_path; }
    // Whether the deepest folder holds no work folder.
    bool deepestIsEmpty() const
    {
        struct stat st { };
        return ::fstatat(m_folders.back(), "Lorvane", &st, AT_SYMLINK_NOFOLLOW) != 0;
    }

private:
    const Sandbox& m_sandbox;
    QByteArray m_path;
    std::vector<int> m_folders; // m_folders[i] holds m_names[i]
    std::vector<QByteArray> m_names;
};

struct Long {
    const char* name;
    qsizetype length; // of TEMP
};

class WorkFolderTooLong : public testing::TestWithParam<Long> { };

TEST_P(WorkFolderTooLong, IsRefusedAndNothingIsMade)
{
    Sandbox sandbox;
    const DeepChain chain(sandbox, GetParam().length);
    ASSERT_EQ(chain.path().size(), GetParam().length);
    sandbox.setEnv("TEMP", chain.path());
    const platform::WorkFolder folder = platform::MakeWorkFolder();
    EXPECT_FALSE(folder.usable);
    EXPECT_TRUE(folder.refusal.endsWith(
        QStringLiteral("' not used: its path is too long, and the path of each of its files must fit in 4095 bytes.")))
        << qPrintable(folder.refusal.right(200));
    EXPECT_TRUE(chain.deepestIsEmpty());
}

// 4085 bytes: the system resolves TEMP, and its work folder, but not the
// files in that; 4200: not even TEMP.
INSTANTIATE_TEST_SUITE_P(Paths, WorkFolderTooLong,
    testing::Values(Long { "files_past_the_limit", 4085 }, Long { "temp_past_the_limit", 4200 }),
    [](const testing::TestParamInfo<Long>& info) { return std::string(info.param.name); });

// The walk holds a descriptor for each folder on the way; past half of what
// the process may open, the way is refused at once rather than found too
// deep for the descriptors left at the close.
TEST(WorkFolderTooDeep, IsRefusedAndNothingIsMade)
{
    struct rlimit before { };
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit lower = before;
    lower.rlim_cur = std::min<rlim_t>(before.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lower), 0);
    {
        Sandbox sandbox;
        QString temp = sandbox.temp();
        for (int level = 0; level < 150; ++level)
            temp += QStringLiteral("/d");
        ASSERT_TRUE(QDir().mkpath(temp));
        sandbox.setEnv("TEMP", QFile::encodeName(temp));
        const platform::WorkFolder folder = platform::MakeWorkFolder();
        EXPECT_FALSE(folder.usable);
        EXPECT_TRUE(folder.refusal.contains(QStringLiteral("passes more than 128 folders, more than the program holds open")))
            << qPrintable(folder.refusal.right(200));
        EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/Lorvane")));
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
}

} // namespace

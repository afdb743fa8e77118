// What else may stand in the settings folder: something that is no regular
// file in the setting file's place, and the temporary files of writes that
// were killed midway.
#include "CaseName.h"
#include "Sandbox.h"
#include "os/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using testsupport::Sandbox;

namespace {

const QString kKey = QStringLiteral("Software\\Quorvel\\Lorvane");
const QString kName = QStringLiteral("WINSServer");

long store(const QByteArray& text)
{
    os::HKEY handle = 0;
    const long opened = os::RegCreateKeyA(os::HKEY_CURRENT_USER, kKey, &handle);
    const QByteArray data = text + '\0';
    const long status = os::RegSetValueExA(
        handle, kName, 0, os::REG_SZ, reinterpret_cast<const uint8_t*>(data.constData()), static_cast<uint32_t>(data.size()));
    os::RegCloseKey(handle);
    return opened != os::ERROR_SUCCESS ? opened : status;
}

bool keyOpens()
{
    os::HKEY handle = 0;
    const long status = os::RegOpenKeyA(os::HKEY_CURRENT_USER, kKey, &handle);
    os::RegCloseKey(handle);
    return status == os::ERROR_SUCCESS;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Everything in the folder, hidden entries included, sorted.
QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Runs the call on a thread of its own. A call still blocked after a minute
// has hung on the pipe: the test fails, and the pipe is opened for writing
// until the call returns, so that the suite goes on.
void withoutHanging(const QString& pipe, const std::function<void()>& call)
{
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(std::chrono::minutes(1)) == std::future_status::timeout) {
        ADD_FAILURE() << "the call blocked on " << qPrintable(pipe);
        while (done.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
            const int fd = ::open(encoded(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }
    worker.join();
}

struct Place {
    const char* label;
    // Puts the thing at the path; false when it cannot be made here (a
    // device node needs root).
    std::function<bool(const Sandbox&, const QString&)> make;
    mode_t type;
    friend void PrintTo(const Place& row, std::ostream* out) { *out << row.label; }
};

class NotARegularFile : public testing::TestWithParam<Place> {
protected:
    Sandbox sandbox;
};

TEST_P(NotARegularFile, ReadsEmptyAndIsNeverWrittenOrWaitedFor)
{
    const QString file = os::RegistryFilePath();
    QDir().mkpath(QFileInfo(file).path());
    if (!GetParam().make(sandbox, file))
        GTEST_SKIP() << "cannot be made without root";
    bool opened = true;
    withoutHanging(file, [&] { opened = keyOpens(); });
    EXPECT_FALSE(opened);
    long status = os::ERROR_SUCCESS;
    withoutHanging(file, [&] { status = store("x"); });
    EXPECT_NE(status, os::ERROR_SUCCESS);
    struct stat st { };
    ASSERT_EQ(::stat(encoded(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, GetParam().type);
    EXPECT_EQ(entries(QFileInfo(file).path()), QStringList { QStringLiteral("registry.reg") });
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(encoded(path).constData(), 0600) == 0;
}

INSTANTIATE_TEST_SUITE_P(Registry, NotARegularFile,
    testing::Values(Place { "fifo", [](const Sandbox&, const QString& path) { return makeFifo(path); }, S_IFIFO },
        Place { "link to a fifo",
            [](const Sandbox& sandbox, const QString& path) {
                const QString target = sandbox.path(QStringLiteral("elsewhere.fifo"));
                return makeFifo(target) && QFile::link(target, path);
            },
            S_IFIFO },
        Place { "socket",
            [](const Sandbox&, const QString& path) {
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                const QByteArray name = encoded(path);
                if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
                    return false;
                std::copy(name.cbegin(), name.cend(), address.sun_path);
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
                ::close(fd);
                return bound;
            },
            S_IFSOCK },
        Place { "device",
            [](const Sandbox&, const QString& path) {
                // The null device, made inside the sandbox.
                return ::mknod(encoded(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
            },
            S_IFCHR }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

class Leftovers : public testing::Test {
protected:
    QString folder() const { return QFileInfo(os::RegistryFilePath()).path(); }
    QString in(const char* name) const { return folder() + QLatin1Char('/') + QLatin1String(name); }

    // A temporary file as a write leaves it when it is killed before its
    // rename: made by mkstemp from the name the writes use.
    QString killedWrite() const
    {
        QByteArray name = encoded(folder() + QStringLiteral("/.registry.reg.lorvane-tmp.XXXXXX"));
        const int fd = ::mkstemp(name.data());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "REGEDIT4\n[HKEY_CUR", 18), 18);
        ::close(fd);
        return QFile::decodeName(name);
    }

    Sandbox sandbox;
};

TEST_F(Leftovers, TheNextWriteRemovesTheTemporaryFilesOfKilledWritesAndNothingElse)
{
    QDir().mkpath(folder());
    const QString first = killedWrite();
    const QString second = killedWrite();
    // The user's own files beside the setting file, named as a backup is.
    const QStringList users { QStringLiteral(".registry.reg.backup"), QStringLiteral(".registry.reg.2024q1"),
        QStringLiteral(".registry.reg.Ab12Cd") };
    for (const QString& name : users)
        testsupport::writeFile(folder() + QLatin1Char('/') + name, "the user's");
    ASSERT_EQ(store("wins1"), os::ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    QStringList expected = users;
    expected << QStringLiteral("registry.reg");
    expected.sort();
    EXPECT_EQ(entries(folder()), expected);
    for (const QString& name : users)
        EXPECT_EQ(testsupport::readFile(folder() + QLatin1Char('/') + name), "the user's") << name.toStdString();
}

TEST_F(Leftovers, OnlyOurOwnUnlockedRegularTemporaryFilesGo)
{
    QDir().mkpath(folder());
    const QString outside = sandbox.writeFile(QStringLiteral("outside.reg"), "not ours to remove");
    // Names that are not those of our temporary files.
    for (const char* name : { ".registry.reg.lorvane-tmp.Ab12C", ".registry.reg.lorvane-tmp.Ab12Cd7",
             ".registry.reg.lorvane-tmp.Ab-2Cd", "registry.reg.lorvane-tmp.Ab12Cd", ".other.reg.lorvane-tmp.Ab12Cd",
             ".registry.reg.lorvane-tmpAb12Cd", ".registry.reg.Ab12Cd" })
        testsupport::writeFile(in(name), "x");
    // Our names on what is no regular file of ours.
    ASSERT_TRUE(QFile::link(outside, in(".registry.reg.lorvane-tmp.Link01")));
    ASSERT_EQ(::mkfifo(encoded(in(".registry.reg.lorvane-tmp.Fifo01")).constData(), 0600), 0);
    QDir().mkpath(in(".registry.reg.lorvane-tmp.Fold01"));
    const bool root = ::geteuid() == 0;
    if (root) {
        testsupport::writeFile(in(".registry.reg.lorvane-tmp.Nobody"), "x");
        ASSERT_EQ(::chown(encoded(in(".registry.reg.lorvane-tmp.Nobody")).constData(), 65534, 65534), 0);
    }
    // A write that is still going on holds its temporary file locked.
    const QString running = killedWrite();
    const int lock = ::open(encoded(running).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const QStringList before = entries(folder());

    ASSERT_EQ(store("wins1"), os::ERROR_SUCCESS);
    ::close(lock);

    QStringList expected = before;
    expected << QStringLiteral("registry.reg");
    expected.sort();
    EXPECT_EQ(entries(folder()), expected);
    EXPECT_EQ(testsupport::readFile(outside), "not ours to remove");
    EXPECT_TRUE(QFileInfo(in(".registry.reg.lorvane-tmp.Link01")).isSymLink());

    // Once that write has gone, its file is a leftover like any other.
    ASSERT_EQ(store("wins2"), os::ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(in(".registry.reg.lorvane-tmp.Ab12C")));
}

} // namespace

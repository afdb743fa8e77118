/*
 * Tests the registry calls of os/Registry.h, which keep HKEY_CURRENT_USER in a REGEDIT-format text
 * file at RegistryFilePath inside a per-test sandbox. The Registry fixture wraps these calls in
 * two helpers. set creates the key and stores raw bytes; get reopens the key, probes the size and
 * reads the value, so each check reads the file again. Parameterized cases cover how each value
 * type is written and read back, how damaged files read, and how a write treats symbolic links on
 * the way to the file. Write failures are injected with SetWriteFaultForTesting, and
 * WriteFileAtomically is also tested alone on long link chains.
 */
#include "os/Registry.h"
#include "CaseName.h"
#include "Sandbox.h"
#include "os/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>
#include <vector>

using testsupport::hiddenFilesBelow;
using testsupport::Sandbox;

namespace {

// The key path below HKEY_CURRENT_USER used by most tests.
const QString kKey = QStringLiteral("Software\\Quorvel\\Lorvane");

// Builds bytes from ints, so zero bytes and values above 0x7F need no string escapes. Each int
// keeps its low 8 bits, so 0xAB gives the byte AB.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

class Registry : public testing::Test {
protected:
    // Resolved on every call, so a change of environment inside a test moves the path.
    QString file() const { return os::RegistryFilePath(); }

    void writeFile(const QByteArray& bytes) const { testsupport::writeFile(file(), bytes); }

    // Stores data exactly as given, with no terminating zero added, so each case decides whether
    // its REG_SZ has one. Only the set's status is returned, not the create's.
    long set(const QString& key, const QString& name, uint32_t type, const QByteArray& data) const
    {
        os::HKEY handle = 0;
        os::RegCreateKeyA(os::HKEY_CURRENT_USER, key, &handle);
        const long status = os::RegSetValueExA(
            handle, name, 0, type, reinterpret_cast<const uint8_t*>(data.constData()), static_cast<uint32_t>(data.size()));
        os::RegCloseKey(handle);
        return status;
    }

    // The value as a fresh read of the file gives it; type 0xFFFF when missing.
    std::pair<uint32_t, QByteArray> get(const QString& key, const QString& name) const
    {
        os::HKEY handle = 0;
        // A key that does not open reads as missing, with no data.
        if (os::RegOpenKeyA(os::HKEY_CURRENT_USER, key, &handle) != os::ERROR_SUCCESS)
            return { 0xFFFF, {} };
        uint32_t type = 0;
        uint32_t size = 0;
        std::pair<uint32_t, QByteArray> result { 0xFFFF, {} };
        // This first call asks only for type and size.
        if (os::RegQueryValueExA(handle, name, nullptr, &type, nullptr, &size) == os::ERROR_SUCCESS) {
            QByteArray data(static_cast<qsizetype>(size), '\0');
            // Only a successful second call replaces the missing result, so a failed read also
            // shows as 0xFFFF.
            if (os::RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<uint8_t*>(data.data()), &size)
                == os::ERROR_SUCCESS)
                result = { type, data };
        }
        os::RegCloseKey(handle);
        return result;
    }

    Sandbox sandbox;
};

TEST_F(Registry, LivesInTheUsersConfigurationFolder)
{
    // With the sandbox's own environment, the file lies below the sandbox's config folder.
    EXPECT_EQ(file(), sandbox.path(QStringLiteral("config/lorvane/registry.reg")));
    // A relative XDG_CONFIG_HOME is not used, so the file moves below HOME's .config.
    sandbox.setEnv("XDG_CONFIG_HOME", "relative/folder");
    sandbox.setEnv("HOME", QFile::encodeName(sandbox.path(QStringLiteral("home"))));
    EXPECT_EQ(file(), sandbox.path(QStringLiteral("home/.config/lorvane/registry.reg")));
}

TEST_F(Registry, OpeningAMissingKeyFailsAndCreatesNothing)
{
    // Starts non-zero to check that a failed open sets the handle to 0.
    os::HKEY handle = 77;
    EXPECT_EQ(os::RegOpenKeyA(os::HKEY_CURRENT_USER, kKey, &handle), os::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(handle, 0u);
    // Opening only reads, so no file is made.
    EXPECT_FALSE(QFile::exists(file()));
    uint32_t size = 0;
    // A query on the null handle fails, and also creates no file.
    EXPECT_NE(os::RegQueryValueExA(0, QStringLiteral("WINSServer"), nullptr, nullptr, nullptr, &size), os::ERROR_SUCCESS);
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(Registry, CreatingAKeyMakesEveryMissingKeyOfThePath)
{
    // Every level of the key path is missing, the first spelled with a lower-case "software", and
    // the data carries its own terminating zero.
    ASSERT_EQ(
        set(QStringLiteral("software\\Quorvel\\Lorvane"), QStringLiteral("WINSServer"), os::REG_SZ, "demo" + QByteArray(1, '\0')),
        os::ERROR_SUCCESS);
    const QByteArray text = testsupport::readFile(file());
    // A new file starts with the REGEDIT4 header, followed by a section for every level of the
    // path.
    EXPECT_TRUE(text.startsWith("REGEDIT4\n"));
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\software]\n"));
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\software\\Quorvel]\n"));
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"demo\"\n"));

    // Key and value names ignore letter case: the same key and value again.
    EXPECT_EQ(
        get(QStringLiteral("SOFTWARE\\quorvel\\LORVANE"), QStringLiteral("winsserver")).second, "demo" + QByteArray(1, '\0'));
    set(QStringLiteral("Software\\QUORVEL\\lorvane"), QStringLiteral("WINSSERVER"), os::REG_SZ, "x" + QByteArray(1, '\0'));
    const QByteArray after = testsupport::readFile(file());
    // Four sections: [HKEY_CURRENT_USER] plus one for each of the three levels, so the write in
    // another letter case added none.
    EXPECT_EQ(after.count("[HKEY_CURRENT_USER"), 4);
    // The value line keeps the first spelling of its name.
    EXPECT_TRUE(after.contains("\"WINSServer\"=\"x\"\n"));
}

TEST_F(Registry, TheSizeProbeGivesTypeAndSizeAndASmallBufferIsRefused)
{
    set(kKey, QStringLiteral("v"), os::REG_SZ, "abcde" + QByteArray(1, '\0'));
    os::HKEY handle = 0;
    ASSERT_EQ(os::RegOpenKeyA(os::HKEY_CURRENT_USER, kKey, &handle), os::ERROR_SUCCESS);
    // An open that succeeds gives a non-zero handle.
    ASSERT_NE(handle, 0u);
    uint32_t type = 0;
    uint32_t size = 0;
    // With a null buffer, the call reports only type and size.
    EXPECT_EQ(os::RegQueryValueExA(handle, QStringLiteral("v"), nullptr, &type, nullptr, &size), os::ERROR_SUCCESS);
    EXPECT_EQ(type, os::REG_SZ);
    // Five letters and the terminating zero make 6.
    EXPECT_EQ(size, 6u);
    uint8_t small[3] = {};
    size = sizeof small;
    // A 3-byte buffer is too small: the call fails with ERROR_MORE_DATA and writes the needed
    // size, 6, back into size.
    EXPECT_EQ(os::RegQueryValueExA(handle, QStringLiteral("v"), nullptr, &type, small, &size), os::ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(os::RegQueryValueExA(handle, QStringLiteral("missing"), nullptr, &type, nullptr, &size), os::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(os::RegCloseKey(handle), os::ERROR_SUCCESS);
    // After the close, the same handle number is refused as invalid.
    EXPECT_EQ(os::RegQueryValueExA(handle, QStringLiteral("v"), nullptr, &type, nullptr, &size), os::ERROR_INVALID_HANDLE);
}

// One value type case: the bytes stored and the exact line they must take in the file.
struct RoundTrip {
    const char* label;
    uint32_t type;
    QByteArray data;
    const char* storedAs; // the value's line in the file
    friend void PrintTo(const RoundTrip& row, std::ostream* out) { *out << row.label; }
};

class EveryType : public Registry, public testing::WithParamInterface<RoundTrip> { };

TEST_P(EveryType, RoundTripsByteExactThroughTheFile)
{
    const RoundTrip& row = GetParam();
    ASSERT_EQ(set(kKey, QStringLiteral("value"), row.type, row.data), os::ERROR_SUCCESS);
    // The line must appear with its line break; when it does not, the whole file is printed.
    EXPECT_TRUE(testsupport::readFile(file()).contains(QByteArray(row.storedAs) + '\n'))
        << testsupport::readFile(file()).constData();
    const auto [type, data] = get(kKey, QStringLiteral("value"));
    EXPECT_EQ(type, row.type);
    // Compared as hex so that a mismatch in zero or high bytes shows readably.
    EXPECT_EQ(data.toHex(), row.data.toHex());
}

// 40 bytes, enough to make a hex line wrap.
const QByteArray kLong = QByteArray(40, 'z');

INSTANTIATE_TEST_SUITE_P(Registry, EveryType,
    testing::Values(RoundTrip { "text", os::REG_SZ, QByteArray("demo", 5), "\"value\"=\"demo\"" },
        RoundTrip { "escapes", os::REG_SZ, QByteArray("a\\b\"c", 6), "\"value\"=\"a\\\\b\\\"c\"" },
        RoundTrip { "utf8", os::REG_SZ, QByteArray("Grüße", 8), "\"value\"=\"Grüße\"" },
        RoundTrip { "empty text", os::REG_SZ, QByteArray(1, '\0'), "\"value\"=\"\"" },
        RoundTrip { "no bytes", os::REG_SZ, QByteArray(), "\"value\"=hex(1):" },
        RoundTrip { "zero inside", os::REG_SZ, QByteArray("ab\0cd", 6), "\"value\"=hex(1):61,62,00,63,64,00" },
        RoundTrip { "no final zero", os::REG_SZ, QByteArray("abc"), "\"value\"=hex(1):61,62,63" },
        RoundTrip { "line break", os::REG_SZ, QByteArray("a\nb", 4), "\"value\"=hex(1):61,0a,62,00" },
        RoundTrip { "not utf8", os::REG_SZ, QByteArray("\xff\xfe", 3), "\"value\"=hex(1):ff,fe,00" },
        RoundTrip { "none", os::REG_NONE, bytesOf({ 0xFE, 0xFF }), "\"value\"=hex(0):fe,ff" },
        RoundTrip { "expand", os::REG_EXPAND_SZ, QByteArray("%T%", 4), "\"value\"=hex(2):25,54,25,00" },
        RoundTrip { "binary", os::REG_BINARY, bytesOf({ 0, 1, 0xAB }), "\"value\"=hex:00,01,ab" },
        RoundTrip { "dword", os::REG_DWORD, bytesOf({ 0x2A, 0, 0, 0x80 }), "\"value\"=dword:8000002a" },
        RoundTrip { "short dword", os::REG_DWORD, bytesOf({ 1, 2 }), "\"value\"=hex(4):01,02" },
        RoundTrip { "multi", os::REG_MULTI_SZ, QByteArray("a\0b\0\0", 5), "\"value\"=hex(7):61,00,62,00,00" },
        RoundTrip { "qword", 11, bytesOf({ 1, 0, 0, 0, 0, 0, 0, 0 }), "\"value\"=hex(b):01,00,00,00,00,00,00,00" },
        RoundTrip { "long binary wraps", os::REG_BINARY, kLong,
            "\"value\"=hex:7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,\\\n"
            "  7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a,7a" }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

TEST_F(Registry, AHandEditedFileIsRead)
{
    // One file holds a UTF-8 mark, CRLF line ends, a comment, blanks around "=", escapes, a
    // continued hex line and a short dword.
    writeFile("\xEF\xBB\xBFREGEDIT4\r\n\r\n; edited by hand\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n"
              "@=\"default\"\r\n\"WINSServer\" = \"wins01\"\r\n\"Path\"=\"C:\\\\Temp \\\"x\\\"\"\r\n"
              "\"Bin\"=hex:01,02,\\\r\n   03,04\r\n\"Num\"=dword:ff\r\n");
    // A null name reads the "@" default value. Quoted text comes back with its terminating zero,
    // hence 8 bytes.
    EXPECT_EQ(get(kKey, QString()).second, QByteArray("default", 8));
    EXPECT_EQ(get(kKey, QStringLiteral("WINSServer")).second, QByteArray("wins01", 7));
    EXPECT_EQ(get(kKey, QStringLiteral("Path")).second, QByteArray("C:\\Temp \"x\"", 12));
    // The continuation joins both hex lines into one value.
    EXPECT_EQ(get(kKey, QStringLiteral("Bin")).second, bytesOf({ 1, 2, 3, 4 }));
    // dword:ff is padded to four little-endian bytes.
    EXPECT_EQ(get(kKey, QStringLiteral("Num")).second, bytesOf({ 0xFF, 0, 0, 0 }));
    // A section implies the keys above it.
    os::HKEY handle = 0;
    // Only Software\Quorvel\Lorvane has a section, yet its parent opens, and in another letter
    // case at that.
    EXPECT_EQ(os::RegOpenKeyA(os::HKEY_CURRENT_USER, QStringLiteral("software\\quorvel"), &handle), os::ERROR_SUCCESS);
    os::RegCloseKey(handle);
}

// A damaged file with a header, or an empty file: the value reads as missing, yet a write still
// succeeds.
struct Corrupt {
    const char* label;
    QByteArray content;
    friend void PrintTo(const Corrupt& row, std::ostream* out) { *out << row.label; }
};

class CorruptFile : public Registry, public testing::WithParamInterface<Corrupt> { };

TEST_P(CorruptFile, ReadsAsMissingAndAWriteAddsTheValueBehindWhatIsThere)
{
    writeFile(GetParam().content);
    // Type 0xFFFF: the damaged line yields no value.
    EXPECT_EQ(get(kKey, QStringLiteral("WINSServer")).first, 0xFFFFu);
    EXPECT_EQ(set(kKey, QStringLiteral("WINSServer"), os::REG_SZ, QByteArray("new", 4)), os::ERROR_SUCCESS);
    EXPECT_EQ(get(kKey, QStringLiteral("WINSServer")).second, QByteArray("new", 4));
    // Whatever was there stays in front, unchanged, with the new value added after it; unlike the
    // refused files in RegistryEditTest, these files are written to.
    EXPECT_TRUE(testsupport::readFile(file()).startsWith(GetParam().content));
}

// Rows: an empty file, a quoted string with no closing quote or line end, a bad hex digit, an
// unknown escape, a section with no closing bracket, a continuation at the file's end, and a 1 MiB
// string that never ends.
INSTANTIATE_TEST_SUITE_P(Registry, CorruptFile,
    testing::Values(Corrupt { "empty", QByteArray() },
        Corrupt { "cut short", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"ab" },
        Corrupt { "bad hex", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=hex(1):6g,00\n" },
        Corrupt { "bad escape", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"a\\n\"\n" },
        Corrupt { "open section", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane\n\"WINSServer\"=\"a\"\n" },
        Corrupt {
            "dangling continuation", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=hex(1):61,\\\n" },
        Corrupt { "huge line",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"" + QByteArray(1 << 20, 'x') }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

TEST_F(Registry, ABadLineIsSkippedAndTheRestIsRead)
{
    writeFile(
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"Broken\"=hex:zz\ngarbage line\n\"WINSServer\"=\"ok\"\n");
    // A line that does not parse holds no value, and neither does a line of plain text.
    EXPECT_EQ(get(kKey, QStringLiteral("Broken")).first, 0xFFFFu);
    // Reading goes on after both bad lines.
    EXPECT_EQ(get(kKey, QStringLiteral("WINSServer")).second, QByteArray("ok", 3));
}

TEST_F(Registry, AFileThatCannotBeReadIsNeverOverwritten)
{
    // A folder in the file's place cannot be read by anyone, root included.
    QDir().mkpath(file());
    // The folder reads as a file that holds no value.
    EXPECT_EQ(get(kKey, QStringLiteral("WINSServer")).first, 0xFFFFu);
    // The write fails instead of replacing the folder.
    EXPECT_NE(set(kKey, QStringLiteral("WINSServer"), os::REG_SZ, QByteArray("x", 2)), os::ERROR_SUCCESS);
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

class FailingDisk : public Registry {
protected:
    // Turns fault injection off even when an assertion ends the test early, using the same -1, 0
    // that the test passes after each failing write.
    ~FailingDisk() override { os::SetWriteFaultForTesting(-1, 0); }
};

TEST_F(FailingDisk, AWriteThatFailsMidwayLeavesTheOldFileWhole)
{
    ASSERT_EQ(set(kKey, QStringLiteral("WINSServer"), os::REG_SZ, QByteArray("old", 4)), os::ERROR_SUCCESS);
    const QByteArray before = testsupport::readFile(file());
    // The fault comes before the first byte, after 12 bytes, and after as many bytes as the old
    // file holds; the new content is longer, so each point lies inside the write.
    for (const qint64 failAfter : { qint64(0), qint64(12), before.size() }) {
        // The write fails with ENOSPC, as on a full disk.
        os::SetWriteFaultForTesting(failAfter, ENOSPC);
        EXPECT_NE(
            set(kKey, QStringLiteral("WINSServer"), os::REG_SZ, QByteArray("a much longer new value", 24)), os::ERROR_SUCCESS);
        os::SetWriteFaultForTesting(-1, 0);
        // The old file is untouched at each point.
        EXPECT_EQ(testsupport::readFile(file()), before) << "failing after " << failAfter << " bytes";
        // No temporary file is left behind.
        EXPECT_EQ(
            QDir(QFileInfo(file()).path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("registry.reg") });
    }
    // A fresh read still finds the old value after all three failures.
    EXPECT_EQ(get(kKey, QStringLiteral("WINSServer")).second, QByteArray("old", 4));
}

// A link to lay down: where it is, from the sandbox, and the target written
// into it, where "@" at the start stands for the sandbox's path.
struct Link {
    // Relative to the sandbox.
    QString at;
    // Written into the link as it stands once "@" is replaced; a relative target resolves from the
    // link's own folder.
    QString target;
};

struct Chain {
    const char* label;
    // Laid down in order.
    std::vector<Link> links; // the first at the setting file
    QString last; // the file at the chain's end, if there is one
    // When false, the chain ends at a name that does not exist yet.
    bool lastExists;
    bool followed; // false: too many links to follow
    friend void PrintTo(const Chain& row, std::ostream* out) { *out << row.label; }
};

// registry.reg -> link1.reg -> ... -> real.reg: as many links, all beside
// the setting file, with targets relative to it.
Chain longChain(const char* label, int links, bool followed)
{
    // The end file, real.reg, exists and lies beside the links.
    Chain chain { label, {}, QStringLiteral("config/lorvane/real.reg"), true, followed };
    for (int i = 0; i < links; ++i) {
        // With 3 links: registry.reg -> link1.reg, link1.reg -> link2.reg, link2.reg -> real.reg.
        const QString at = i == 0 ? QStringLiteral("registry.reg") : QStringLiteral("link%1.reg").arg(i);
        const QString target = i + 1 == links ? QStringLiteral("real.reg") : QStringLiteral("link%1.reg").arg(i + 1);
        chain.links.push_back({ QStringLiteral("config/lorvane/") + at, target });
    }
    return chain;
}

// What the link holds, as written; empty when it is no link.
QString linkTarget(const QString& path)
{
    char target[4096] = {};
    // readlink adds no terminating zero, so its returned length n bounds the text; on failure it
    // returns -1, which gives an empty string.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(target, n));
}

class LinkLayout : public Registry {
protected:
    // Lays the links down, and the file at the end with the old value when
    // the chain has one; the file's content before the change.
    QByteArray layDown(const Chain& chain) const
    {
        // Each link's folder is made first, then the link, with "@" in its target replaced.
        for (const Link& link : chain.links) {
            QDir().mkpath(QFileInfo(sandbox.path(link.at)).path());
            EXPECT_EQ(::symlink(QFile::encodeName(targetText(link.target)).constData(),
                          QFile::encodeName(sandbox.path(link.at)).constData()),
                0)
                << link.at.toStdString();
        }
        const QString last = sandbox.path(chain.last);
        QDir().mkpath(QFileInfo(last).path());
        // Otherwise the chain ends in a name that does not exist.
        if (chain.lastExists)
            testsupport::writeFile(last, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"old\"\n");
        return testsupport::readFile(last);
    }

    // Each link must still be a link with its target text unchanged, so a write replaced the file
    // at the end rather than a link on the way.
    void expectEveryLinkAsLaidDown(const Chain& chain) const
    {
        for (const Link& link : chain.links)
            EXPECT_EQ(linkTarget(sandbox.path(link.at)), targetText(link.target))
                << link.at.toStdString() << " is no longer that link";
    }

    QString targetText(const QString& target) const
    {
        // "@/dotfiles/registry.reg" becomes the sandbox path followed by "/dotfiles/registry.reg",
        // since sliced(1) keeps the slash.
        return target.startsWith(QLatin1Char('@')) ? sandbox.path() + target.sliced(1) : target;
    }
};

class LinkChain : public LinkLayout, public testing::WithParamInterface<Chain> { };

TEST_P(LinkChain, AWriteReplacesTheLastFileAndEveryLinkStays)
{
    const Chain& chain = GetParam();
    const QByteArray before = layDown(chain);
    // Stops here if any link could not be made.
    ASSERT_FALSE(HasFailure());
    const QString last = sandbox.path(chain.last);

    const long status = set(kKey, QStringLiteral("WINSServer"), os::REG_SZ, QByteArray("new", 4));
    // A followed chain ends in a file holding the new value, even when that file did not exist
    // before.
    if (chain.followed) {
        EXPECT_EQ(status, os::ERROR_SUCCESS);
        EXPECT_TRUE(testsupport::readFile(last).contains("\"WINSServer\"=\"new\"")) << testsupport::readFile(last).constData();
        EXPECT_EQ(get(kKey, QStringLiteral("WINSServer")).second, QByteArray("new", 4));
    } else {
        EXPECT_NE(status, os::ERROR_SUCCESS);
        // The read before the change already stops there; a bare write does too.
        EXPECT_EQ(os::WriteFileAtomically(file(), "REGEDIT4\n"), ELOOP);
        // The end file keeps its content from before the write.
        EXPECT_EQ(testsupport::readFile(last), before);
    }
    expectEveryLinkAsLaidDown(chain);
    // No hidden temporary file is left anywhere in the sandbox.
    EXPECT_EQ(hiddenFilesBelow(sandbox.path()), QStringList());
}

// The writer follows as many links as the system does and no more. Checked
// on the writer alone: the system's own count of a chain at its limit is not
// to be relied on while other lookups run (a lookup it retries may count
// links twice), so the setting's read is tried on short chains only.
TEST_F(LinkLayout, TheWriterFollowsAsManyLinksAsTheSystemAndNoMore)
{
    // A lookup on Linux follows at most 40 links, so a chain of 40 resolves and a chain of 41
    // fails with ELOOP.
    for (const auto& [links, result] : { std::pair { 40, 0 }, std::pair { 41, ELOOP } }) {
        SCOPED_TRACE(links);
        const Chain chain = longChain("", links, result == 0);
        const QByteArray before = layDown(chain);
        EXPECT_EQ(os::WriteFileAtomically(file(), "REGEDIT4\n"), result);
        // On success the file at the end holds exactly what was written.
        EXPECT_EQ(testsupport::readFile(sandbox.path(chain.last)), result == 0 ? QByteArray("REGEDIT4\n") : before);
        expectEveryLinkAsLaidDown(chain);
        EXPECT_EQ(hiddenFilesBelow(sandbox.path()), QStringList());
        // The links and end file are removed because the next round lays down a chain with the
        // same names, and symlink fails on a name that exists.
        for (const Link& link : chain.links)
            QFile::remove(sandbox.path(link.at));
        QFile::remove(sandbox.path(chain.last));
    }
}

// Rows cover absolute and relative targets, a relative target resolved from the second link's
// folder, a link to a file not made yet, eight links, and a loop of two links that never ends,
// which no write may follow.
INSTANTIATE_TEST_SUITE_P(Registry, LinkChain,
    testing::Values(
        Chain { "one link", { { QStringLiteral("config/lorvane/registry.reg"), QStringLiteral("@/dotfiles/registry.reg") } },
            QStringLiteral("dotfiles/registry.reg"), true, true },
        Chain { "one link to nothing yet",
            { { QStringLiteral("config/lorvane/registry.reg"), QStringLiteral("@/dotfiles/registry.reg") } },
            QStringLiteral("dotfiles/registry.reg"), false, true },
        Chain { "two links, relative then absolute",
            { { QStringLiteral("config/lorvane/registry.reg"), QStringLiteral("a/link2.reg") },
                { QStringLiteral("config/lorvane/a/link2.reg"), QStringLiteral("@/b/real.reg") } },
            QStringLiteral("b/real.reg"), true, true },
        Chain { "two links, absolute then relative to the second's folder",
            { { QStringLiteral("config/lorvane/registry.reg"), QStringLiteral("@/a/link2.reg") },
                { QStringLiteral("a/link2.reg"), QStringLiteral("../b/real.reg") } },
            QStringLiteral("b/real.reg"), true, true },
        longChain("eight links", 8, true),
        Chain { "a loop",
            { { QStringLiteral("config/lorvane/registry.reg"), QStringLiteral("loop.reg") },
                { QStringLiteral("config/lorvane/loop.reg"), QStringLiteral("registry.reg") } },
            QStringLiteral("config/lorvane/real.reg"), false, false }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

} // namespace

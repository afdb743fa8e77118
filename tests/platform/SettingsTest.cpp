/*
 * Checks ReadRegString and WriteRegString against the registry file kept inside a Sandbox. plant
 * writes a value of any type and bytes directly, and stored reads the raw type and bytes back, so
 * the tests can check what the reader makes of stored data and what the writer stores. Only a
 * REG_SZ value with a final zero reads back as text; every other type, missing data, or a missing
 * key or value reads empty.
 */
#include "platform/Settings.h"
#include "CaseName.h"
#include "Sandbox.h"

#include <QFile>

#include <gtest/gtest.h>

using testsupport::Sandbox;

namespace {

// Plants a value of any type, as another program or a hand edit could.
void plant(uint32_t type, const QByteArray& data)
{
    os::HKEY key = 0;
    os::RegCreateKeyA(os::HKEY_CURRENT_USER, platform::kSettingKey, &key);
    os::RegSetValueExA(key, platform::kWINSServer, 0, type, reinterpret_cast<const uint8_t*>(data.constData()),
        static_cast<uint32_t>(data.size()));
    os::RegCloseKey(key);
}

std::pair<uint32_t, QByteArray> stored()
{
    os::HKEY key = 0;
    os::RegOpenKeyA(os::HKEY_CURRENT_USER, platform::kSettingKey, &key);
    uint32_t type = 0;
    uint32_t size = 0;
    // The first query only learns the size; the second fills a buffer of that size.
    os::RegQueryValueExA(key, platform::kWINSServer, nullptr, &type, nullptr, &size);
    QByteArray data(static_cast<qsizetype>(size), '\0');
    os::RegQueryValueExA(key, platform::kWINSServer, nullptr, &type, reinterpret_cast<uint8_t*>(data.data()), &size);
    os::RegCloseKey(key);
    return { type, data };
}

QString read()
{
    return platform::ReadRegString(os::HKEY_CURRENT_USER, platform::kSettingKey, platform::kWINSServer);
}

TEST(Settings, AMissingKeyReadsEmptyAndIsNotMade)
{
    Sandbox sandbox;
    EXPECT_EQ(read(), QString());
    // Reading a missing key must not create the registry file.
    EXPECT_FALSE(QFile::exists(os::RegistryFilePath()));
}

TEST(Settings, AMissingValueReadsEmpty)
{
    Sandbox sandbox;
    os::HKEY key = 0;
    os::RegCreateKeyA(os::HKEY_CURRENT_USER, platform::kSettingKey, &key);
    os::RegCloseKey(key);
    EXPECT_EQ(read(), QString());
}

struct Stored {
    const char* label;
    uint32_t type;
    QByteArray data;
    QString text;
    friend void PrintTo(const Stored& row, std::ostream* out) { *out << row.label; }
};

class StoredValue : public testing::TestWithParam<Stored> { };

TEST_P(StoredValue, ReadsAsText)
{
    Sandbox sandbox;
    plant(GetParam().type, GetParam().data);
    EXPECT_EQ(read(), GetParam().text);
}

// Text ends at the first zero byte, a value lacking its final zero reads empty, UTF-8 bytes are
// decoded, and blanks are kept as stored.
INSTANTIATE_TEST_SUITE_P(Settings, StoredValue,
    testing::Values(Stored { "five characters", os::REG_SZ, QByteArray("wins1", 6), QStringLiteral("wins1") },
        Stored { "blanks kept", os::REG_SZ, QByteArray(" wins ", 7), QStringLiteral(" wins ") },
        Stored { "zero inside", os::REG_SZ, QByteArray("ab\0cd", 6), QStringLiteral("ab") },
        Stored { "no bytes", os::REG_SZ, QByteArray(), QString() },
        Stored { "no final zero", os::REG_SZ, QByteArray("abc"), QString() },
        Stored { "utf8", os::REG_SZ, QByteArray("b\xc3\xbcro", 6), QStringLiteral("büro") },
        Stored { "expand", os::REG_EXPAND_SZ, QByteArray("wins1", 6), QString() },
        Stored { "multi", os::REG_MULTI_SZ, QByteArray("wins1\0", 7), QString() },
        Stored { "dword", os::REG_DWORD, QByteArray("\x05\0\0\0", 4), QString() },
        Stored { "binary", os::REG_BINARY, QByteArray("wins1", 6), QString() },
        Stored { "none", os::REG_NONE, QByteArray("\x05\0", 2), QString() }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

TEST(Settings, WritingStoresTheBytesAndOneZeroAsText)
{
    Sandbox sandbox;
    platform::WriteRegString(
        os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("wins1"));
    // Five characters are stored as six bytes, the last being the single zero.
    EXPECT_EQ(stored(), std::make_pair(os::REG_SZ, QByteArray("wins1", 6)));
    platform::WriteRegString(os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QString());
    // An empty string is stored as one zero byte and reads back empty.
    EXPECT_EQ(stored(), std::make_pair(os::REG_SZ, QByteArray(1, '\0')));
    EXPECT_EQ(read(), QString());
}

TEST(Settings, TheWritersKeyIsTheReadersKey)
{
    Sandbox sandbox;
    platform::WriteRegString(
        os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral(" a b "));
    EXPECT_EQ(read(), QStringLiteral(" a b "));
    // The literal key path here must match both constants, so a change to either shows up.
    EXPECT_EQ(platform::ReadRegString(os::HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\QUORVEL\\LORVANE"), platform::kWINSServer),
        QStringLiteral(" a b "));
}

TEST(Settings, AStoreThatFailsChangesNothing)
{
    Sandbox sandbox;
    platform::WriteRegString(os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("old"));
    // The settings folder turned into a file: no new file can be made there.
    const QByteArray before = testsupport::readFile(os::RegistryFilePath());
    // Pointing the settings folder at the existing registry file makes the write unable to create
    // its file there.
    sandbox.setEnv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path(QStringLiteral("config/lorvane/registry.reg"))));
    platform::WriteRegString(os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("new"));
    // The folder is set back before checking, so the original file and value are read.
    sandbox.setEnv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path(QStringLiteral("config"))));
    EXPECT_EQ(testsupport::readFile(os::RegistryFilePath()), before);
    EXPECT_EQ(read(), QStringLiteral("old"));
}

} // namespace

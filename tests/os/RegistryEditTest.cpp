// A write of the setting into a file that an administrator exported, edited
// or imported: the file goes in, the exact bytes that come out are compared.
#include "CaseName.h"
#include "Sandbox.h"
#include "os/Registry.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using testsupport::Sandbox;

namespace {

// Below HKEY_CURRENT_USER, as the lookups spell the key; the rows' sections spell it in full after
// that root, sometimes in another letter case.
const QString kKey = QStringLiteral("Software\\Quorvel\\Lorvane");
const QString kName = QStringLiteral("WINSServer");

// The text as the registry editor of version 5 exports it: UTF-16LE with its
// byte-order mark.
QByteArray utf16(const char* text)
{
    // The first two bytes are the little-endian byte-order mark, which the reader takes as the
    // sign of a UTF-16LE file.
    QByteArray bytes("\xFF\xFE");
    // Iterating a QString yields UTF-16 code units, so a character outside the basic plane is
    // written as its two surrogates.
    for (const QChar c : QString::fromUtf8(text)) {
        // Each unit goes low byte first: "R" (0x0052) becomes 52 00 and "é" (0x00E9) becomes E9
        // 00.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Creates the key and every missing key above it, then writes the text as REG_SZ. The key and
// value names are passed exactly as given, so callers can test letter case.
long store(const QString& key, const QString& name, const QByteArray& text)
{
    os::HKEY handle = 0;
    const long opened = os::RegCreateKeyA(os::HKEY_CURRENT_USER, key, &handle);
    // The stored size counts one terminating zero, so "new" goes in as 4 bytes; fetch chops that
    // zero off again.
    const QByteArray data = text + '\0';
    const long status = os::RegSetValueExA(
        handle, name, 0, os::REG_SZ, reinterpret_cast<const uint8_t*>(data.constData()), static_cast<uint32_t>(data.size()));
    os::RegCloseKey(handle);
    // A failed create is reported ahead of the set's status, because after a failed create the set
    // has no key to write to.
    return opened != os::ERROR_SUCCESS ? opened : status;
}

// The setting's text; "(missing)" when there is none.
QByteArray fetch(const QString& key, const QString& name)
{
    os::HKEY handle = 0;
    // The open's status is not checked. When the open fails the handle stays 0, and a query on
    // handle 0 fails (RegistryTest checks this), so the result stays "(missing)".
    os::RegOpenKeyA(os::HKEY_CURRENT_USER, key, &handle);
    uint32_t type = 0;
    uint32_t size = 0;
    QByteArray data("(missing)");
    // This first call passes no buffer and only asks for the size, which includes the terminating
    // zero.
    if (os::RegQueryValueExA(handle, name, nullptr, &type, nullptr, &size) == os::ERROR_SUCCESS) {
        data = QByteArray(static_cast<qsizetype>(size), '\0');
        // This second call fills a buffer of exactly that size.
        os::RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<uint8_t*>(data.data()), &size);
        // Drops the stored terminating zero, so a value written as "new" plus its zero compares
        // equal to "new".
        data.chop(1);
    }
    os::RegCloseKey(handle);
    return data;
}

// One edit case: the file before, the value read from it, and the exact file after "new" is
// stored.
struct Edit {
    const char* label;
    QByteArray before;
    QByteArray read; // the setting as read from before
    QByteArray after; // the file once "new" is stored
    // Lets gtest name a failing row by its label instead of dumping its bytes.
    friend void PrintTo(const Edit& row, std::ostream* out) { *out << row.label; }
};

class Edits : public testing::TestWithParam<Edit> {
protected:
    // Each test gets its own sandbox, and RegistryFilePath resolves inside it (RegistryTest pins
    // it to config/lorvane/registry.reg below the sandbox).
    Sandbox sandbox;
};

TEST_P(Edits, ChangeOnlyTheSettingsLine)
{
    const Edit& row = GetParam();
    const QString file = os::RegistryFilePath();
    // The file is written as raw bytes, so each row controls its own encoding, marks and line
    // endings.
    testsupport::writeFile(file, row.before);
    EXPECT_EQ(fetch(kKey, kName), row.read);
    // The key is spelled "software" here while most rows spell "Software". A store must find the
    // existing section whatever its case and keep that section's spelling. This spelling shows up
    // only where no section exists yet, as in the empty-file row.
    ASSERT_EQ(store(QStringLiteral("software\\Quorvel\\Lorvane"), kName, "new"), os::ERROR_SUCCESS);
    // The whole file is compared byte for byte. Any change to line endings, encoding, byte-order
    // mark, comments or other values, beyond the setting's own line, makes the test fail.
    EXPECT_EQ(testsupport::readFile(file), row.after);
    EXPECT_EQ(fetch(kKey, kName), "new");
    // The same value again changes nothing.
    ASSERT_EQ(store(kKey, kName, "new"), os::ERROR_SUCCESS);
    // Storing the same value a second time must leave the bytes exactly as they were after the
    // first store.
    EXPECT_EQ(testsupport::readFile(file), row.after);
}

// For a value given twice, the last well-formed line is both read and rewritten, and a bad line
// after it is skipped. A wrapped hex value is replaced by one quoted line. A value line keeps its
// leading blanks but loses its trailing ones. A missing value goes after the key's last value
// line, before its blank lines. A missing key gets a section for each missing level, ahead of the
// file's trailing blank lines. An empty file gets a REGEDIT4 header and a section for every level
// from [HKEY_CURRENT_USER] down.
INSTANTIATE_TEST_SUITE_P(Registry, Edits,
    testing::Values(Edit { "comments blank lines and other keys stay",
                        "REGEDIT4\n\n; kept by the administrator\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Keep\"=\"me\"\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n; the WINS server\n\"WINSServer\"=\"old\"\n"
                        "\"Later\"=dword:00000001\n\n",
                        "old",
                        "REGEDIT4\n\n; kept by the administrator\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Keep\"=\"me\"\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n; the WINS server\n\"WINSServer\"=\"new\"\n"
                        "\"Later\"=dword:00000001\n\n" },
        Edit { "lines not understood and odd types stay",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\ngarbage line\n\"Bad\"=hex:zz\n\"Gone\"=-\n"
            "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n\"Multi\"=hex(7):61,00,00,00\n\"Wrapped\"=hex:01,02,\\\n    03\n"
            "\"WINSServer\"=\"old\"\n[-HKEY_CURRENT_USER\\Software\\Removed]\n\"Orphan\"=\"x\"\n",
            "old",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\ngarbage line\n\"Bad\"=hex:zz\n\"Gone\"=-\n"
            "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n\"Multi\"=hex(7):61,00,00,00\n\"Wrapped\"=hex:01,02,\\\n    03\n"
            "\"WINSServer\"=\"new\"\n[-HKEY_CURRENT_USER\\Software\\Removed]\n\"Orphan\"=\"x\"\n" },
        Edit { "version 5 header with CRLF",
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n"
            "\"WINSServer\"=\"old\"\r\n\"Other\"=\"x\"\r\n\r\n",
            "old",
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n"
            "\"WINSServer\"=\"new\"\r\n\"Other\"=\"x\"\r\n\r\n" },
        Edit { "UTF-16LE as exported",
            utf16("Windows Registry Editor Version 5.00\r\n\r\n; é\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n\"WINSServer\"=\"old\"\r\n\r\n"),
            "old",
            utf16("Windows Registry Editor Version 5.00\r\n\r\n; é\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n\"WINSServer\"=\"new\"\r\n\r\n") },
        Edit { "UTF-8 byte-order mark",
            "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"old\"\n", "old",
            "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"new\"\n" },
        Edit { "blank lines before the header",
            "\n\nREGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"old\"\n", "old",
            "\n\nREGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"new\"\n" },
        Edit { "name and blanks spelled their own way",
            "REGEDIT4\n[hkey_current_user\\SOFTWARE\\quorvel\\lorvane]\n  \"winsserver\" =\t\"old\"  \n", "old",
            "REGEDIT4\n[hkey_current_user\\SOFTWARE\\quorvel\\lorvane]\n  \"winsserver\" =\t\"new\"\n" },
        Edit { "a value given twice counts and changes last",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"first\"\n"
            "[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"second\"\n\"WINSServer\"=hex:zz\n",
            "second",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"first\"\n"
            "[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"new\"\n\"WINSServer\"=hex:zz\n" },
        Edit { "a wrapped value is rewritten whole",
            "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n\"WINSServer\"=hex(1):6f,6c,\\\r\n  64,00\r\n"
            "\"After\"=\"x\"\r\n",
            "old",
            "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n\"WINSServer\"=\"new\"\r\n\"After\"=\"x\"\r\n" },
        Edit { "a comment ending in a continuation hides nothing",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n; servers: wins1,\\\n\"WINSServer\"=\"old\"\n", "old",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n; servers: wins1,\\\n\"WINSServer\"=\"new\"\n" },
        Edit { "a missing value goes behind the keys last value",
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n\"Other\"=\"x\"\r\n\r\n; next key\r\n"
            "[HKEY_CURRENT_USER\\Software\\Next]\r\n\"Y\"=\"y\"\r\n",
            "(missing)",
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n\"Other\"=\"x\"\r\n\"WINSServer\"=\"new\"\r\n\r\n"
            "; next key\r\n[HKEY_CURRENT_USER\\Software\\Next]\r\n\"Y\"=\"y\"\r\n" },
        Edit { "a missing key goes at the end before the last blank lines",
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Keep\"=\"me\"\r\n\r\n\r\n",
            "(missing)",
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Keep\"=\"me\"\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Quorvel]\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n"
            "\"WINSServer\"=\"new\"\r\n\r\n\r\n" },
        Edit { "a key implied by a key below it gets a section",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane\\Sub]\n\"S\"=\"s\"\n", "(missing)",
            "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane\\Sub]\n\"S\"=\"s\"\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"new\"\n" },
        Edit { "a last line without its line break", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"Other\"=\"x\"",
            "(missing)", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"Other\"=\"x\"\n\"WINSServer\"=\"new\"\n" },
        Edit { "an empty file becomes a new one", QByteArray(), "(missing)",
            "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\software]\n\n[HKEY_CURRENT_USER\\software\\Quorvel]\n\n"
            "[HKEY_CURRENT_USER\\software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"new\"\n\n" }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// One lookup case: the sections, the key path that is opened, whether it opens, and the WINSServer
// value found there.
struct Lookup {
    const char* label;
    QByteArray sections; // the file after its header
    const char* key; // below HKEY_CURRENT_USER
    bool opens;
    QByteArray value; // its WINSServer
    friend void PrintTo(const Lookup& row, std::ostream* out) { *out << row.label; }
};

class Lookups : public testing::TestWithParam<Lookup> {
protected:
    Sandbox sandbox;
};

TEST_P(Lookups, FindAKeyByItsWholePartsInAnyLetterCase)
{
    const Lookup& row = GetParam();
    // The header is added here because a file without one is refused, as the Refusals cases check.
    testsupport::writeFile(os::RegistryFilePath(), "REGEDIT4\n" + row.sections);
    const QString key = QString::fromUtf8(row.key);
    os::HKEY handle = 0;
    // Only the open's success or failure is compared with the row.
    EXPECT_EQ(os::RegOpenKeyA(os::HKEY_CURRENT_USER, key, &handle) == os::ERROR_SUCCESS, row.opens);
    // Closed right away; fetch opens the key again by itself.
    os::RegCloseKey(handle);
    // A key that does not open, or opens without the value, reads as "(missing)".
    EXPECT_EQ(fetch(key, kName), row.value);
}

// Keys match only when each backslash-separated part matches whole, in any letter case, including
// letters beyond ASCII, so Quorv and QuorvelX are other keys than Quorvel. A section for a key
// below makes the key exist without giving it that key's values. A key's values come from every
// section spelled for it: the capitalised later section adds Other, while WINSServer still comes
// from the first. A section line continued with a backslash joins the next line with its leading
// blanks dropped, giving Software\a,b.
INSTANTIATE_TEST_SUITE_P(Registry, Lookups,
    testing::Values(Lookup { "other letter case", "[hkey_current_user\\SOFTWARE\\quorvel]\n\"winsserver\"=\"a\"\n",
                        "Software\\Quorvel", true, "a" },
        Lookup { "other letter case beyond ASCII", "[HKEY_CURRENT_USER\\Software\\M\xc3\xbcller]\n\"WINSServer\"=\"m\"\n",
            "SOFTWARE\\M\xc3\x9cLLER", true, "m" },
        Lookup { "a sign that folds to ASCII",
            "[HKEY_CURRENT_USER\\Software\\\xe2\x84\xaa"
            "ey]\n\"WINSServer\"=\"k\"\n",
            "Software\\key", true, "k" },
        Lookup { "a longer name is another key", "[HKEY_CURRENT_USER\\Software\\QuorvelX]\n\"WINSServer\"=\"x\"\n",
            "Software\\Quorvel", false, "(missing)" },
        Lookup { "a shorter name is another key", "[HKEY_CURRENT_USER\\Software\\Quorv]\n\"WINSServer\"=\"x\"\n",
            "Software\\Quorvel", false, "(missing)" },
        Lookup { "a key below implies it but holds its own values",
            "[HKEY_CURRENT_USER\\Software\\Quorvel\\Sub]\n\"WINSServer\"=\"sub\"\n", "Software\\Quorvel", true, "(missing)" },
        Lookup { "the key above does not hold it", "[HKEY_CURRENT_USER\\Software]\n\"WINSServer\"=\"up\"\n", "Software\\Quorvel",
            false, "(missing)" },
        Lookup { "its values from every section of it",
            "[HKEY_CURRENT_USER\\Software\\Quorvel]\n\"WINSServer\"=\"1\"\n[HKEY_CURRENT_USER\\Software\\Other]\n"
            "\"WINSServer\"=\"2\"\n[HKEY_CURRENT_USER\\SOFTWARE\\QUORVEL]\n\"Other\"=\"3\"\n",
            "Software\\Quorvel", true, "1" },
        Lookup { "a section line continued over two lines", "[HKEY_CURRENT_USER\\Software\\a,\\\n b]\n\"WINSServer\"=\"ab\"\n",
            "Software\\a,b", true, "ab" }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// One refused file: content that must read as empty and survive a failed store unchanged.
struct Refused {
    const char* label;
    QByteArray content;
    friend void PrintTo(const Refused& row, std::ostream* out) { *out << row.label; }
};

class Refusals : public testing::TestWithParam<Refused> {
protected:
    Sandbox sandbox;
};

// A file the writer could not give back whole reads as holding no setting,
// and a write fails rather than replace it.
TEST_P(Refusals, LeaveTheFileAsItIs)
{
    const QString file = os::RegistryFilePath();
    testsupport::writeFile(file, GetParam().content);
    // Nothing is read from such a file, not even a value line it plainly holds.
    EXPECT_EQ(fetch(kKey, kName), "(missing)");
    // The store must fail rather than write a new file in its place.
    EXPECT_NE(store(kKey, kName, "new"), os::ERROR_SUCCESS);
    // The file must hold, byte for byte, what was written.
    EXPECT_EQ(testsupport::readFile(file), GetParam().content);
}

// Rows: a file with no REGEDIT4 or version 5 header; bytes that are no text; a UTF-8 mark after a
// blank line, which is therefore no mark; the big-endian UTF-16 mark; and a UTF-16LE file one byte
// past a whole number of code units. The explicit lengths keep the embedded zero bytes, which the
// const char* constructor would stop at.
INSTANTIATE_TEST_SUITE_P(Registry, Refusals,
    testing::Values(Refused { "no header", "[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"a\"\n" },
        Refused { "binary", QByteArray("\x00\x01\xff\xfe REGEDIT4", 14) },
        Refused { "a byte-order mark after blank lines is none",
            "\n\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"a\"\n" },
        Refused { "UTF-16BE", QByteArray("\xFE\xFF\0R\0E\0G\0E\0D\0I\0T\0004\0\n", 20) },
        Refused { "UTF-16LE cut in the middle of a character", utf16("REGEDIT4\r\n") + 'x' }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

TEST(RegistryText, AUtf16LeFileIsReadWithItsLoneSurrogateButNeverRewritten)
{
    Sandbox sandbox;
    // The file has three parts. First the UTF-16LE head. Then the bytes 00 D8, which read low byte
    // first as the unit 0xD800, a high surrogate with no low surrogate after it. Then the closing
    // quote and line end, with mid(2) cutting that tail's own byte-order mark so that only the
    // file's start holds one.
    const QByteArray content = utf16("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n\"WINSServer\"=\"wins1\"\r\n"
                                     "\"A\"=\"")
        + QByteArray("\x00\xD8", 2) + utf16("\"\r\n").mid(2);
    testsupport::writeFile(os::RegistryFilePath(), content);
    // The value line before the broken one is still read.
    EXPECT_EQ(fetch(kKey, kName), "wins1");
    // Writing is refused, so a file whose text could not be given back byte for byte is never
    // replaced.
    EXPECT_NE(store(kKey, kName, "new"), os::ERROR_SUCCESS);
    EXPECT_EQ(testsupport::readFile(os::RegistryFilePath()), content);
}

TEST(RegistryText, OnlyAMarkAtTheStartOfTheFileIsOne)
{
    Sandbox sandbox;
    // The setting's name with U+FEFF in front, the code point that the three bytes EF BB BF encode
    // in UTF-8.
    const QString marked = QChar(0xFEFF) + kName;
    // The file opens with a UTF-8 mark, which counts as one; the same three bytes inside the
    // quotes belong to the value name.
    testsupport::writeFile(os::RegistryFilePath(),
        "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"\xEF\xBB\xBFWINSServer\"=\"marked\"\n");
    // The marked name is a different value from the plain one.
    EXPECT_EQ(fetch(kKey, kName), "(missing)");
    EXPECT_EQ(fetch(kKey, marked), "marked");
    // The plain name is missing, so storing it adds a new line after the key's last value, as the
    // final bytes show.
    ASSERT_EQ(store(kKey, kName, "plain"), os::ERROR_SUCCESS);
    EXPECT_EQ(fetch(kKey, marked), "marked");
    EXPECT_EQ(fetch(kKey, kName), "plain");
    // Storing under the marked name rewrites that name's own line in place, keeping the mark
    // inside the quotes.
    ASSERT_EQ(store(kKey, marked, "again"), os::ERROR_SUCCESS);
    EXPECT_EQ(testsupport::readFile(os::RegistryFilePath()),
        "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"\xEF\xBB\xBFWINSServer\"=\"again\"\n"
        "\"WINSServer\"=\"plain\"\n");
}

// A file of that size, of comment lines behind the given head.
QByteArray filled(const QByteArray& head, qsizetype size)
{
    // Appends comment lines of at most 1000 bytes each (999 semicolons and a line break) until
    // size is reached, shortening the last line so the total is exact. With the 73-byte head below
    // and a size of 1500, one full line reaches 1073, then min(427, 1000) - 1 = 426 semicolons and
    // a break reach 1500. A size not above the head's length returns the head alone.
    QByteArray content = head;
    while (content.size() < size)
        content += QByteArray(std::min<qsizetype>(size - content.size(), 1000) - 1, ';') + '\n';
    return content;
}

// The setting file is read up to 16 MiB; a larger one is not read and
// never rewritten, and no write makes one.
TEST(RegistryText, SixteenMebibytesAreReadAndNoMore)
{
    Sandbox sandbox;
    const QByteArray head = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n\"WINSServer\"=\"old\"\n";
    // Exactly 16 MiB (16777216 bytes), then one byte more.
    for (const qsizetype size : { qsizetype(16 * 1024 * 1024), qsizetype(16 * 1024 * 1024 + 1) }) {
        const QByteArray content = filled(head, size);
        // Guards the helper: a missed size would test neither side of the limit.
        ASSERT_EQ(content.size(), size);
        testsupport::writeFile(os::RegistryFilePath(), content);
        // Only a file at or below the limit is read, and only such a file may be written.
        const bool read = size <= 16 * 1024 * 1024;
        EXPECT_EQ(fetch(kKey, kName), read ? QByteArray("old") : QByteArray("(missing)")) << size;
        EXPECT_EQ(store(kKey, kName, "new") == os::ERROR_SUCCESS, read) << size;
        // "old" and "new" have the same length: the file keeps its size.
        const QByteArray after = testsupport::readFile(os::RegistryFilePath());
        // Above the limit the failed store leaves the file as it was, so its size holds there too.
        EXPECT_EQ(after.size(), size);
        EXPECT_TRUE(after.contains(read ? "\"WINSServer\"=\"new\"\n" : "\"WINSServer\"=\"old\"\n")) << size;
        // Every comment line behind the head is unchanged in both cases, so only the value line
        // differs.
        EXPECT_TRUE(after.endsWith(content.sliced(head.size()))) << size;
    }

    // Exactly 16 MiB without the value line, so adding that line would take the file past the
    // limit.
    const QByteArray full = filled("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\n", 16 * 1024 * 1024);
    testsupport::writeFile(os::RegistryFilePath(), full);
    // This store therefore fails, although the file itself was readable.
    EXPECT_NE(store(kKey, kName, "new"), os::ERROR_SUCCESS);
    // Comparing with == inside EXPECT_TRUE keeps gtest from printing both 16 MiB arrays on a
    // mismatch.
    EXPECT_TRUE(testsupport::readFile(os::RegistryFilePath()) == full);
}

} // namespace

/*
 * Checks ParseDumpLine, which turns one comma-separated dump line into a DumpRecord of name, type
 * and address, or into nothing. A table of lines, mostly built by dumpLine, is run through the
 * byte overload, the Latin-1 text overload and DumpLineType, and all three must agree. Separate
 * tests cover a NUL inside the name, twenty thousand random lines and a line of several megabytes.
 */
#include "userlist/DumpRecord.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace userlist {
namespace {

struct LineCase {
    const char* name;
    std::string line;
    std::optional<DumpRecord> expected;
};

// A dump line with the given fields 2, 3, 6 and 12 and filler elsewhere.
std::string dumpLine(const std::string& f2, const std::string& f3, const std::string& f6, const std::string& f12,
    const std::string& rest = "rest,of,line")
{
    // Field 1 is 7 and fields 4, 5 and 7 to 11 are filler, so a case varies only the read fields.
    // For example, dumpLine("\"X\"", "3", "0", "a") gives
    // 7,"X",3,f4,f5,0,f7,f8,f9,f10,f11,a,rest,of,line.
    return "7," + f2 + "," + f3 + ",f4,f5," + f6 + ",f7,f8,f9,f10,f11," + f12 + "," + rest;
}

DumpRecord record(const char* name, int type, const char* address)
{
    return DumpRecord { QString::fromUtf8(name), type, QString::fromUtf8(address) };
}

std::ostream& operator<<(std::ostream& out, const LineCase& c)
{
    return out << c.name;
}

class ParseDumpLineCases : public ::testing::TestWithParam<LineCase> { };

TEST_P(ParseDumpLineCases, ReadsTheLineAsTheDumpFormatSays)
{
    const LineCase& c = GetParam();
    const std::optional<DumpRecord> got = ParseDumpLine(std::string_view(c.line));
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_EQ(got->Name.toStdString(), c.expected->Name.toStdString());
        EXPECT_EQ(got->NameType, c.expected->NameType);
        EXPECT_EQ(got->Address.toStdString(), c.expected->Address.toStdString());
    }
    // The text overload reads a line of Latin-1 characters the same way,
    // and the type peek agrees with the full reading.
    EXPECT_EQ(ParseDumpLine(QStringView(QString::fromLatin1(c.line.data(), static_cast<qsizetype>(c.line.size())))), got);
    // DumpLineType must accept exactly the lines the full parse accepts and return the same type,
    // so a caller can filter by type without reading the whole record.
    EXPECT_EQ(DumpLineType(c.line), got ? std::optional<int>(got->NameType) : std::nullopt);
}

// The rows pin the rules. A line needs at least 12 commas, and quotes do not protect commas. The
// name is field 2 with its first and last characters dropped, cut to 15 and blank-trimmed. The
// type is an unsigned decimal, blanks allowed, that must fit. Field 6 must be all zeros. Field 12
// is taken as is. For example, ABCDEFGHIJ     KLMNO is cut to ABCDEFGHIJ plus five blanks, then
// trimmed to ABCDEFGHIJ.
const LineCase kLineCases[] = {
    { "plain record", dumpLine("\"JOHN\"", "3", "0", "10.0.0.1"), record("JOHN", 3, "10.0.0.1") },
    { "empty line", "", std::nullopt },
    { "no comma", "just some heading text", std::nullopt },
    { "11 commas, address after the 11th", "1,\"JOHN\",3,4,5,0,7,8,9,10,11,10.0.0.1", std::nullopt },
    { "exactly 12 commas, nothing after", "1,\"JOHN\",3,4,5,0,7,8,9,10,11,10.0.0.1,", record("JOHN", 3, "10.0.0.1") },
    { "blanks inside the quotes", dumpLine("\"  ABC  \"", "3", "0", "a"), record("ABC", 3, "a") },
    { "lower case kept", dumpLine("\"abc\"", "3", "0", "a"), record("abc", 3, "a") },
    { "cut to 15, then trimmed", dumpLine("\"ABCDEFGHIJ     KLMNO\"", "3", "0", "a"), record("ABCDEFGHIJ", 3, "a") },
    { "cut to 15 loses non-blanks", dumpLine("\"ABCDEFGHIJKLMNOPQRST\"", "0", "0", "a"), record("ABCDEFGHIJKLMNO", 0, "a") },
    { "NetBIOS name padded to 16", dumpLine("\"PC1            \x03\"", "0", "0", "a"), record("PC1", 0, "a") },
    { "two quotes give the empty name", dumpLine("\"\"", "3", "0", "a"), record("", 3, "a") },
    { "one quote gives the empty name", dumpLine("\"", "3", "0", "a"), record("", 3, "a") },
    { "empty field 2 gives the empty name", dumpLine("", "3", "0", "a"), record("", 3, "a") },
    { "first and last dropped whatever they are", dumpLine("xNAMEy", "3", "0", "a"), record("NAME", 3, "a") },
    { "comma in the quotes shifts the fields", "1,\"A,3,x,y,0,a,b,c,d,e,10.0.0.9,\"", record("", 3, "10.0.0.9") },
    { "comma in the quotes, shifted type no number", dumpLine("\"JO,HN\"", "3", "0", "a"), std::nullopt },
    { "type with a blank before", dumpLine("\"X\"", " 3", "0", "a"), record("X", 3, "a") },
    { "type with blanks around and leading zeros", dumpLine("\"X\"", "  003  ", "0", "a"), record("X", 3, "a") },
    { "type holding a letter", dumpLine("\"X\"", "3a", "0", "a"), std::nullopt },
    { "empty type", dumpLine("\"X\"", "", "0", "a"), std::nullopt },
    { "blank type", dumpLine("\"X\"", "  ", "0", "a"), std::nullopt },
    { "type with a sign", dumpLine("\"X\"", "+3", "0", "a"), std::nullopt },
    { "type beyond 32 bits", dumpLine("\"X\"", "99999999999", "0", "a"), std::nullopt },
    { "other types are records", dumpLine("\"X\"", "32", "0", "a"), record("X", 32, "a") },
    { "field 6 of 1", dumpLine("\"X\"", "3", "1", "a"), std::nullopt },
    { "empty field 6", dumpLine("\"X\"", "3", "", "a"), std::nullopt },
    { "field 6 of zeros with blanks", dumpLine("\"X\"", "3", " 000 ", "a"), record("X", 3, "a") },
    { "field 6 of a thousand zeros", dumpLine("\"X\"", "3", std::string(1000, '0'), "a"), record("X", 3, "a") },
    { "blank before the address kept", dumpLine("\"X\"", "3", "0", " 10.0.0.1"), record("X", 3, " 10.0.0.1") },
    { "address form not tested", dumpLine("\"X\"", "3", "0", "not an address"), record("X", 3, "not an address") },
    { "empty address", dumpLine("\"X\"", "3", "0", ""), record("X", 3, "") },
    { "bytes above 127 are Latin-1", dumpLine("\"J\xE9R\xD4ME\"", "3", "0", "a"), record("J\u00e9R\u00d4ME", 3, "a") },
};

INSTANTIATE_TEST_SUITE_P(Lines, ParseDumpLineCases, ::testing::ValuesIn(kLineCases));

TEST(ParseDumpLine, NulByteNameKeepsAllThreeCharacters)
{
    // The std::string is built with length 5 so the NUL survives; a name of three characters shows
    // the NUL is kept as a character, not treated as the end.
    const std::optional<DumpRecord> got = ParseDumpLine(std::string_view(dumpLine(std::string("\"A\0B\"", 5), "3", "0", "a")));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Name.size(), 3);
}

TEST(ParseDumpLine, RandomLinesNeverFailAndBothOverloadsAgree)
{
    std::mt19937 random(20260417);
    // Commas, quotes, blanks, digits, control bytes and high bytes dominate the alphabet so that
    // many lines come close to the 12-comma shape; on average one character in four is a fully
    // random byte.
    const std::string alphabet = ",,,,,,\" 0123ab\r\n\t\x01\xff\xe9";
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        const size_t length = random() % 80;
        for (size_t i = 0; i < length; ++i)
            line.push_back(random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()]);
        const std::optional<DumpRecord> bytes = ParseDumpLine(std::string_view(line));
        const std::optional<DumpRecord> text
            = ParseDumpLine(QStringView(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()))));
        // Any difference between the overloads fails at once with the round number; accepted names
        // must also respect the 15-character cut and the blank trimming.
        ASSERT_EQ(bytes, text) << "line " << round;
        if (bytes) {
            EXPECT_LE(bytes->Name.size(), 15);
            EXPECT_FALSE(bytes->Name.startsWith(u' ') || bytes->Name.endsWith(u' '));
        }
    }
}

TEST(ParseDumpLine, LineOfMegabytesIsReadWhole)
{
    // Fields far larger than any fixed buffer: the 3,000,000-character name comes back as 15 Ns
    // and the 4 MiB address keeps its full length.
    const std::string address(4 * 1024 * 1024, '9');
    const std::optional<DumpRecord> got
        = ParseDumpLine(std::string_view(dumpLine("\"" + std::string(3'000'000, 'N') + "\"", "3", "0", address)));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Name, QString(15, u'N'));
    EXPECT_EQ(got->Address.size(), static_cast<qsizetype>(address.size()));
}

} // namespace
} // namespace userlist

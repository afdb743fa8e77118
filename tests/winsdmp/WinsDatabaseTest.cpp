/*
 * Checks the winsdmp side. ParseWinsLine reads one line of a Samba WINS database into a
 * WinsRecord, ForEachWinsRecord passes each valid record of a stream to a callback, and DumpLines
 * writes a record as comma-separated lines in the dump format. FindServerDatabase looks up a
 * server's .dat file within one folder. The dump test reads fields back by the same positions
 * ParseDumpLine uses, so both sides stay in step.
 */
#include "winsdmp/WinsDatabase.h"
#include "tests/support/CaseName.h"
#include "tests/support/Sandbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Expected values have defaults, so a refused row needs only a label, the text and false.
struct Line {
    const char* label;
    std::string text;
    bool record;
    std::string name = {};
    int type = 0;
    int64_t death = 0;
    std::vector<std::string> addresses = {};
    unsigned flags = 0;
    friend void PrintTo(const Line& row, std::ostream* out) { *out << row.label; }
};

class WinsLine : public testing::TestWithParam<Line> { };

TEST_P(WinsLine, IsReadAsSambaWritesIt)
{
    const Line& row = GetParam();
    const auto record = winsdmp::ParseWinsLine(row.text);
    ASSERT_EQ(record.has_value(), row.record);
    if (!record)
        return;
    EXPECT_EQ(record->name, row.name);
    EXPECT_EQ(record->type, row.type);
    EXPECT_EQ(record->deathTime, row.death);
    EXPECT_EQ(record->addresses, row.addresses);
    EXPECT_EQ(record->flags, row.flags);
}

// Accepted lines hold a quoted name, #, exactly two hex digits in either case, a decimal death
// time, one or more dotted-quad addresses and hex flags ending in R. A trailing CR and a double
// blank before the flags are tolerated. Flags ending in S, as on the server's own line, give no
// record, as does any field out of form or a death time too large.
INSTANTIATE_TEST_SUITE_P(WinsDatabase, WinsLine,
    testing::Values(
        Line { "user", "\"CLIENT2#03\" 1797484246 10.99.0.2 64R", true, "CLIENT2", 3, 1797484246, { "10.99.0.2" }, 0x64 },
        Line { "permanent group", "\"QUORVEL#1e\" 0 0.0.0.0 e4R", true, "QUORVEL", 0x1E, 0, { "0.0.0.0" }, 0xE4 },
        Line { "multihomed", "\"DC01#1c\" 0 192.0.2.2 192.0.2.3 e4R", true, "DC01", 0x1C, 0, { "192.0.2.2", "192.0.2.3" }, 0xE4 },
        Line { "blank in name", "\"MY PC#00\" 5 192.0.2.9 64R", true, "MY PC", 0, 5, { "192.0.2.9" }, 0x64 },
        Line { "carriage return", "\"PC#00\" 5 192.0.2.9 64R\r", true, "PC", 0, 5, { "192.0.2.9" }, 0x64 },
        Line { "short flags", "\"PC#00\" 5 192.0.2.9  4R", true, "PC", 0, 5, { "192.0.2.9" }, 0x4 },
        Line { "version line", "VERSION 1 0", false }, Line { "server's own", "\"WINS01#00\" 0 192.0.2.1 66S", false },
        Line { "empty", "", false }, Line { "no address", "\"PC#00\" 5 64R", false },
        Line { "bad address", "\"PC#00\" 5 192.0.2.256 64R", false }, Line { "short address", "\"PC#00\" 5 192.0.2 64R", false },
        Line { "no type", "\"PC\" 5 192.0.2.9 64R", false }, Line { "long type", "\"PC#100\" 5 192.0.2.9 64R", false },
        Line { "no name", "\"#00\" 5 192.0.2.9 64R", false }, Line { "open quote", "\"PC#00 5 192.0.2.9 64R", false },
        Line { "bad death time", "\"PC#00\" soon 192.0.2.9 64R", false },
        Line { "bad flags", "\"PC#00\" 5 192.0.2.9 64X", false }, Line { "flags not hex", "\"PC#00\" 5 192.0.2.9 zzR", false },
        Line { "huge death time", "\"PC#00\" 99999999999999999999999 192.0.2.9 64R", false },
        Line { "upper case type", "\"PC1#1E\" 5 192.0.2.9 64R", true, "PC1", 0x1E, 5, { "192.0.2.9" }, 0x64 },
        Line { "negative type", "\"PC1#-1\" 5 192.0.2.9 64R", false },
        Line { "plus sign in type", "\"PC1#+1\" 5 192.0.2.9 64R", false },
        Line { "one digit type", "\"PC1#3\" 5 192.0.2.9 64R", false }, Line { "empty type", "\"PC1#\" 5 192.0.2.9 64R", false },
        Line { "blank in type", "\"PC1# 3\" 5 192.0.2.9 64R", false },
        Line { "type not hex", "\"PC1#0g\" 5 192.0.2.9 64R", false },
        Line { "hex prefix as type", "\"PC1#0x\" 5 192.0.2.9 64R", false }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

// The stream holds a 2 MiB line, binary garbage with a NUL, and a 20000-character name, all
// skipped. A, B and D still come through in order, and D is read even though the file has no final
// newline.
TEST(WinsDatabase, SkipsGarbageAndHugeLinesAndKeepsTheRest)
{
    std::string file = "VERSION 1 0\n\"A#00\" 0 192.0.2.1 64R\n";
    file += std::string(2 * 1024 * 1024, 'x') + "\n";
    file += "\"B#03\" 0 192.0.2.2 64R\n";
    file += std::string("\0\x01\xff garbage\n", 13);
    file += "\"" + std::string(20000, 'C') + "#03\" 0 192.0.2.3 64R\n";
    file += "\"D#03\" 0 192.0.2.4 64R"; // no final line break
    std::istringstream in(file);
    std::vector<std::string> names;
    winsdmp::ForEachWinsRecord(in, [&](const winsdmp::WinsRecord& record) { names.push_back(record.name); });
    EXPECT_EQ(names, (std::vector<std::string> { "A", "B", "D" }));
}

// Splits on every comma regardless of quotes, which is how ParseDumpLine counts fields too.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        out.push_back(field);
    return out;
}

// DumpLines writes one line per address; f[1], f[2], f[5] and f[11] are fields 2, 3, 6 and 12 as
// ParseDumpLine reads them. The third argument is the current time: a death time of 2000 gives
// state 0 at 1999 and at 2000, and 1 at 2001.
TEST(WinsDatabase, DumpLinesCarryNameTypeStateAndAddressWhereTheProgramReadsThem)
{
    const winsdmp::WinsRecord record { "JSMITH", 3, 2000, { "192.0.2.7", "198.51.100.7" }, 0x64 };
    const auto active = winsdmp::DumpLines(record, 4, 1999, "wins01");
    ASSERT_EQ(active.size(), 2u);
    for (std::size_t i = 0; i < active.size(); ++i) {
        const auto f = fields(active[i]);
        ASSERT_GE(f.size(), 13u);
        EXPECT_EQ(f[1], "\"JSMITH\"");
        EXPECT_EQ(f[2], "3");
        EXPECT_EQ(f[5], "0");
        EXPECT_EQ(f[11], record.addresses[i]);
    }
    // Expired once its death time has passed; a death time of 0 never passes.
    EXPECT_EQ(fields(winsdmp::DumpLines(record, 4, 2000, "wins01")[0])[5], "0");
    EXPECT_EQ(fields(winsdmp::DumpLines(record, 4, 2001, "wins01")[0])[5], "1");
    const winsdmp::WinsRecord permanent { "PC", 0, 0, { "192.0.2.8" }, 0x64 };
    // With a death time of 0 the state stays 0 even at a much later current time.
    EXPECT_EQ(fields(winsdmp::DumpLines(permanent, 1, 4102444800, "")[0])[5], "0");
}

TEST(WinsDatabase, ANameTheLineCannotCarryIsWrittenWithQuestionMarks)
{
    const winsdmp::WinsRecord record { "A,3\",0\x01", 3, 0, { "192.0.2.7" }, 0x64 };
    const auto f = fields(winsdmp::DumpLines(record, 1, 0, "")[0]);
    EXPECT_EQ(f[1], "\"A?3??0?\"");
    EXPECT_EQ(f[11], "192.0.2.7");
}

// Case is ignored, so DEMO finds Demo.dat. A name with a slash or .., a leading dot, an empty name
// or an empty folder gives the empty string, even though sub/x.dat and .hidden.dat exist.
TEST(WinsDatabase, FindsAServersFileWithoutRegardToCaseAndNothingOutsideItsFolder)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    for (const char* name : { "Demo.dat", "sub/x.dat", ".hidden.dat" })
        testsupport::writeFile(dir.filePath(QString::fromLatin1(name)), {});
    EXPECT_EQ(winsdmp::FindServerDatabase(folder, "Demo"), folder + "/Demo.dat");
    EXPECT_EQ(winsdmp::FindServerDatabase(folder, "DEMO"), folder + "/Demo.dat");
    EXPECT_EQ(winsdmp::FindServerDatabase(folder, "nosuch"), "");
    EXPECT_EQ(winsdmp::FindServerDatabase(folder, "sub/x"), "");
    EXPECT_EQ(winsdmp::FindServerDatabase(folder, "../x"), "");
    EXPECT_EQ(winsdmp::FindServerDatabase(folder, ".hidden"), "");
    EXPECT_EQ(winsdmp::FindServerDatabase(folder, ""), "");
    EXPECT_EQ(winsdmp::FindServerDatabase("", "Demo"), "");
}

} // namespace

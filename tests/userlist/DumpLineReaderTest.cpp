/*
 * Tests DumpLineReader, which reads a file through openFile and then gives one line per next call
 * until next returns false. Fixed cases cover CR, LF and CR LF breaks, empty lines, a break at the
 * end, binary bytes, a CR LF split at a chunk edge and a line longer than a chunk. A random test
 * builds large files and compares the reader's lines with referenceLines, a plain one-pass
 * splitter of the same format. A missing file must fail to open and then yield no line.
 */
#include "userlist/DumpLineReader.h"
#include "tests/support/Sandbox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace userlist {
namespace {

struct BreakCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& out, const BreakCase& c)
{
    return out << c.name;
}

// Each line is copied into a string as soon as next returns it.
std::vector<std::string> readAll(const QString& path)
{
    DumpLineReader reader;
    EXPECT_TRUE(reader.openFile(path));
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line))
        lines.emplace_back(line);
    return lines;
}

// Writes content as WINS.TXT in dir and returns the file's path.
QString writeFile(const QTemporaryDir& dir, const std::string& content)
{
    return testsupport::writeFile(dir.filePath(QStringLiteral("WINS.TXT")), QByteArray::fromStdString(content));
}

class LineBreaks : public ::testing::TestWithParam<BreakCase> { };

TEST_P(LineBreaks, SplitsTheFileIntoItsLines)
{
    QTemporaryDir dir;
    EXPECT_EQ(readAll(writeFile(dir, GetParam().content)), GetParam().lines);
}

// 256 KiB less one byte: with the case's CR appended, the first 256*1024 bytes end in CR and the
// LF comes after them.
const std::string kChunkMinusOne(256 * 1024 - 1, 'x');

const BreakCase kBreakCases[] = {
    { "empty file", "", {} },
    { "one line without a break", "abc", { "abc" } },
    { "break at the end starts no line", "abc\r\n", { "abc" } },
    { "CR LF", "a\r\nb\r\n", { "a", "b" } },
    { "lone CR", "a\rb\r", { "a", "b" } },
    { "lone LF", "a\nb\n", { "a", "b" } },
    { "mixed breaks", "a\r\nb\rc\nd", { "a", "b", "c", "d" } },
    { "LF CR is two breaks", "a\n\rb", { "a", "", "b" } },
    { "empty lines kept", "\r\n\r\na\r\n\r\n", { "", "", "a", "" } },
    { "only a break", "\r\n", { "" } },
    { "CR at a chunk's end, LF after it", kChunkMinusOne + "\r\nnext", { kChunkMinusOne, "next" } },
    { "line longer than a chunk", std::string(600'000, 'y') + "\nz", { std::string(600'000, 'y'), "z" } },
    { "binary bytes", std::string("\x00\x01\xff,\x7f", 5) + "\r\n", { std::string("\x00\x01\xff,\x7f", 5) } },
};

INSTANTIATE_TEST_SUITE_P(Files, LineBreaks, ::testing::ValuesIn(kBreakCases));

TEST(DumpLineReader, MissingFileDoesNotOpenForReading)
{
    QTemporaryDir dir;
    DumpLineReader reader;
    EXPECT_FALSE(reader.openFile(dir.filePath(QStringLiteral("none.txt"))));
    std::string_view line;
    // After a failed open, next gives no line.
    EXPECT_FALSE(reader.next(line));
}

} // namespace
} // namespace userlist

namespace userlist {
namespace {

// The lines as the format defines them, split the plain way.
std::vector<std::string> referenceLines(const std::string& content)
{
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            // CR directly followed by LF is one break, so "a\r\nb" gives "a", "b", while "a\n\rb"
            // gives "a", "", "b".
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
        } else {
            current.push_back(c);
        }
    }
    // Text after the last break is a line, but a break at the very end starts none: "abc\r\n"
    // gives only "abc".
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

TEST(DumpLineReader, RandomBreaksOverManyChunksGiveTheLinesOfTheFormat)
{
    // A fixed seed makes the content the same on every run.
    std::mt19937 random(5);
    for (int round = 0; round < 3; ++round) {
        std::string content;
        while (content.size() < 1'200'000) {
            // About 4% CR, 4% LF, 2% CR LF and 1% a 300000-byte run; the rest are single letters.
            // Each round grows to at least 1200000 bytes.
            const unsigned pick = random() % 100;
            if (pick < 4)
                content += '\r';
            else if (pick < 8)
                content += '\n';
            else if (pick < 10)
                content += "\r\n";
            else if (pick == 10)
                content += std::string(300'000, 'L'); // longer than a chunk
            else
                content += static_cast<char>('a' + random() % 26);
        }
        QTemporaryDir dir;
        ASSERT_EQ(readAll(writeFile(dir, content)), referenceLines(content)) << "round " << round;
    }
}

} // namespace
} // namespace userlist

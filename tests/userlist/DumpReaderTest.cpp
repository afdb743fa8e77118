/*
 * Tests ReadDumpEntries, which reads a WINS.TXT dump from a work folder into master rows of user
 * name, workstation and address. Type 3 names become rows. A type 0 name at the same address fills
 * in the workstation, and a row whose user is its own workstation is removed. Progress goes to a
 * DumpHost in three passes: "Loading Entries", "Matching Entries" and "Removing Duplicates". Each
 * pass reports status text and gauge percentages, and a Yield that returns false stops the read
 * with a failure.
 */
#include "userlist/DumpReader.h"
#include "tests/support/Sandbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace userlist {
namespace {

// Records what the reading shows, and yields before every line and row.
class RecordingHost final : public DumpHost {
public:
    void StatusText(const QString& text) override { statuses.push_back(text.toStdString()); }
    void Gauge(double percent) override { gauge.push_back(percent); }
    // Counts calls from 1 and returns false only on call number stopAtYield; the default of -1
    // never stops the read.
    bool Yield() override { return ++yields != stopAtYield; }

    std::vector<std::string> statuses;
    std::vector<double> gauge;
    int yields = 0;
    int stopAtYield = -1;
};

struct Row {
    std::string Username, Workstation, IPAddress;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.Username << "|" << row.Workstation << "|" << row.IPAddress << "}";
}

std::string dumpLine(const std::string& name, int type, const std::string& address)
{
    std::string padded = name;
    padded.resize(std::max<size_t>(padded.size(), 15), ' ');
    return "1,\"" + padded + "\"," + std::to_string(type) + ",x,x,0,x,x,x,x,x," + address + ",tail\r\n";
}

class ReadDumpEntriesTest : public ::testing::Test {
protected:
    QString write(const std::string& content) { return testsupport::writeFile(path, QByteArray::fromStdString(content)); }

    // With a zero interval passed, the tests see a yield before every line and every row.
    bool read() { return ReadDumpEntries(folder, kName, master, host, std::chrono::nanoseconds(0)); }

    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (int row = 0; row < master.count(); ++row)
            out.push_back(
                { master.cell(row, 0).toStdString(), master.cell(row, 1).toStdString(), master.cell(row, 2).toStdString() });
        return out;
    }

    const QString kName = QStringLiteral("WINS.TXT");
    QTemporaryDir dir;
    platform::WorkFolder folder = platform::OpenWorkFolder(dir.path());
    QString path = dir.filePath(kName);
    platform::ListViewModel master;
    RecordingHost host;
};

TEST_F(ReadDumpEntriesTest, EmptyFileIsAFailureAndShowsNothing)
{
    write("");
    EXPECT_FALSE(read());
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(host.statuses.empty());
    EXPECT_TRUE(host.gauge.empty());
}

// Reading a dump that does not exist creates it empty and still fails.
TEST_F(ReadDumpEntriesTest, MissingFileIsCreatedEmptyAndIsAFailure)
{
    EXPECT_FALSE(read());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile(path).size(), 0);
}

TEST_F(ReadDumpEntriesTest, FileInAMissingFolderIsAFailure)
{
    folder.path = dir.filePath(QStringLiteral("gone"));
    EXPECT_FALSE(read());
}

// The dump path is a link to a file elsewhere: the read fails, adds no rows and leaves the linked
// file unchanged.
TEST_F(ReadDumpEntriesTest, ADumpThatIsALinkIsNotRead)
{
    QTemporaryDir elsewhere;
    const QByteArray dump = QByteArray::fromStdString(dumpLine("JOHN", 3, "10.0.0.1"));
    const QString outside = testsupport::writeFile(elsewhere.filePath(QStringLiteral("dump.txt")), dump);
    QFile::link(outside, path);
    EXPECT_FALSE(read());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(testsupport::readFile(outside), dump);
}

// A final empty line fails the read before any status is shown, even after a valid record.
TEST_F(ReadDumpEntriesTest, LastLineEmptyIsAFailureWhateverComesBefore)
{
    write(dumpLine("JOHN", 3, "10.0.0.1") + "\r\n");
    EXPECT_FALSE(read());
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(host.statuses.empty());
}

// Only lines that make no user row: the read succeeds with no rows, and all three statuses are
// shown.
TEST_F(ReadDumpEntriesTest, NoMessengerNamesIsNoFailure)
{
    write("WINS dump\r\n" + dumpLine("PC1", 0, "10.0.0.1") + "summary");
    EXPECT_TRUE(read());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(host.statuses, (std::vector<std::string> { "Loading Entries", "Matching Entries", "Removing Duplicates" }));
}

struct PairingCase {
    const char* name;
    std::string dump;
    std::vector<Row> rows;
};

std::ostream& operator<<(std::ostream& out, const PairingCase& c)
{
    return out << c.name;
}

class Pairing : public ReadDumpEntriesTest, public ::testing::WithParamInterface<PairingCase> { };

TEST_P(Pairing, BuildsTheMasterRows)
{
    write(GetParam().dump);
    EXPECT_TRUE(read());
    EXPECT_EQ(rows(), GetParam().rows);
}

// In "later of two computers", JOHN and PC1 both get workstation PC2, the last type 0 name at
// 10.0.0.1. PC1's row stays because its workstation is PC2, not PC1.
const PairingCase kPairingCases[] = {
    { "user without a computer keeps an empty workstation", dumpLine("JOHN", 3, "10.0.0.1"), { { "JOHN", "", "10.0.0.1" } } },
    { "computer's own messenger row removed",
        dumpLine("PC1", 3, "10.0.0.1") + dumpLine("JOHN", 3, "10.0.0.1") + dumpLine("PC1", 0, "10.0.0.1"),
        { { "JOHN", "PC1", "10.0.0.1" } } },
    { "later of two computers at one address wins",
        dumpLine("JOHN", 3, "10.0.0.1") + dumpLine("PC1", 3, "10.0.0.1") + dumpLine("PC1", 0, "10.0.0.1")
            + dumpLine("PC2", 0, "10.0.0.1"),
        { { "JOHN", "PC2", "10.0.0.1" }, { "PC1", "PC2", "10.0.0.1" } } },
    { "a user twice at one address and once elsewhere",
        dumpLine("ANN", 3, "10.0.0.1") + dumpLine("ANN", 3, "10.0.0.1") + dumpLine("ANN", 3, "10.0.0.2"),
        { { "ANN", "", "10.0.0.1" }, { "ANN", "", "10.0.0.1" }, { "ANN", "", "10.0.0.2" } } },
    { "user and workstation differing in case stay", dumpLine("pc1", 3, "10.0.0.1") + dumpLine("PC1", 0, "10.0.0.1"),
        { { "pc1", "PC1", "10.0.0.1" } } },
    { "address differing by a blank does not match", dumpLine("JOHN", 3, "10.0.0.1") + dumpLine("PC1", 0, " 10.0.0.1"),
        { { "JOHN", "", "10.0.0.1" } } },
    { "empty name without a computer is removed", dumpLine("", 3, "10.0.0.1") + dumpLine("JOHN", 3, "10.0.0.2"),
        { { "JOHN", "", "10.0.0.2" } } },
    { "computer before its users still matches", dumpLine("PC1", 0, "10.0.0.1") + dumpLine("JOHN", 3, "10.0.0.1"),
        { { "JOHN", "PC1", "10.0.0.1" } } },
    { "lines that are no record are passed over",
        "heading\r\n1,2,3\r\n" + dumpLine("JOHN", 3, "10.0.0.1") + "1,\"X\",3,x,x,1,x,x,x,x,x,10.0.0.1,\r\n",
        { { "JOHN", "", "10.0.0.1" } } },
    { "other name types make no row", dumpLine("DOMAIN", 27, "10.0.0.1") + dumpLine("JOHN", 3, "10.0.0.1"),
        { { "JOHN", "", "10.0.0.1" } } },
};

INSTANTIATE_TEST_SUITE_P(Dumps, Pairing, ::testing::ValuesIn(kPairingCases));

std::vector<double> concat(std::initializer_list<std::vector<double>> parts)
{
    std::vector<double> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Sizes must be equal; values are compared with EXPECT_DOUBLE_EQ, so rounding differences do not
// fail the test.
void expectPercents(const std::vector<double>& got, const std::vector<double>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_DOUBLE_EQ(got[i], expected[i]) << "at " << i;
}

TEST_F(ReadDumpEntriesTest, GaugeOfFourLinesAndThreeRowsKept)
{
    write(dumpLine("A", 3, "1") + dumpLine("B", 3, "2") + dumpLine("C", 3, "3") + "noise");
    EXPECT_TRUE(read());
    // Four lines give 0, 25, 50 and 75 in each of the first two passes. Three kept rows then give
    // 0, about 33.3 and about 66.7.
    expectPercents(host.gauge,
        concat({ { 0, 25, 50, 75 }, { 0, 25, 50, 75 }, { 0, 100.0 - 2.0 / 3.0 * 100.0, 100.0 - 1.0 / 3.0 * 100.0 } }));
}

TEST_F(ReadDumpEntriesTest, GaugeCountsOnlyTheRowsLeftAfterARemoval)
{
    write(dumpLine("A", 3, "1") + dumpLine("B", 3, "2") + dumpLine("PC", 3, "3") + dumpLine("PC", 0, "3"));
    EXPECT_TRUE(read());
    // Here the third pass ends at 50 rather than at about 66.7: its values are worked out from the
    // rows left after PC's row goes.
    expectPercents(host.gauge, concat({ { 0, 25, 50, 75 }, { 0, 25, 50, 75 }, { 0, 0, 50 } }));
    EXPECT_EQ(rows(), (std::vector<Row> { { "A", "", "1" }, { "B", "", "2" } }));
}

TEST_F(ReadDumpEntriesTest, YieldsBeforeEveryLineAndRowWhenAskedTo)
{
    write(dumpLine("A", 3, "1") + dumpLine("B", 3, "2") + "noise");
    EXPECT_TRUE(read());
    // A yield before each of the 3 lines in the loading and matching passes, and before each of
    // the 2 rows in the removal pass.
    EXPECT_EQ(host.yields, 3 + 3 + 2);
}

TEST_F(ReadDumpEntriesTest, StopsAtOnceWhenTheHostSaysSo)
{
    write(dumpLine("A", 3, "1") + dumpLine("B", 3, "2") + "noise");
    host.stopAtYield = 2;
    EXPECT_FALSE(read());
    // Stopping at the second yield ends the read in the loading pass: it fails, and no further
    // status is shown.
    EXPECT_EQ(host.yields, 2);
    EXPECT_EQ(host.statuses, (std::vector<std::string> { "Loading Entries" }));
}

TEST_F(ReadDumpEntriesTest, RowsRemovedBeforeAYieldInThePassThatRemovesThem)
{
    // A host that looks at the rows while it yields sees every row tested
    // so far as it stands: the removal is not held back to the end.
    class Watching final : public DumpHost {
    public:
        explicit Watching(platform::ListViewModel& rows)
            : m_rows(rows)
        {
        }
        void StatusText(const QString& text) override { status = text; }
        void Gauge(double) override { }
        bool Yield() override
        {
            if (status == QStringLiteral("Removing Duplicates"))
                counts.push_back(m_rows.count());
            return true;
        }
        QString status;
        std::vector<int> counts;

    private:
        platform::ListViewModel& m_rows;
    } watching(master);
    write(dumpLine("A", 3, "1") + dumpLine("PC", 3, "3") + dumpLine("PC", 0, "3"));
    EXPECT_TRUE(ReadDumpEntries(folder, kName, master, watching, std::chrono::nanoseconds(0)));
    // Two rows, A and PC, enter the removal pass. The count at the next yield is already 1, so
    // PC's row was gone before that yield.
    EXPECT_EQ(watching.counts, (std::vector<int> { 2, 1 }));
}

TEST_F(ReadDumpEntriesTest, HugeLineWithoutBreaksNeitherFailsNorHangs)
{
    // 8 MiB of commas with no break: one line that is no record, so the read succeeds with no
    // rows.
    write(std::string(8 * 1024 * 1024, ','));
    EXPECT_TRUE(read());
    EXPECT_TRUE(rows().empty());
}

} // namespace
} // namespace userlist

/*
 * Checks the search rule behind list filtering: SearchKey upper-cases the typed box text and
 * MatchesPrefix asks whether a field begins with that key. MatchingRows applies the same test to
 * one chosen column of a ListViewModel and returns the matching row indexes in master order.
 */
#include "userlist/Search.h"

#include <gtest/gtest.h>

namespace userlist {
namespace {

struct MatchCase {
    const char* name;
    const char16_t* field;
    const char16_t* box;
    bool matches;
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c)
{
    return out << c.name;
}

class SearchRule : public ::testing::TestWithParam<MatchCase> { };

// Only the box text is upper-cased, so fields are compared exactly as stored and a lower-case
// field never matches a typed letter.
TEST_P(SearchRule, FieldBeginsWithTheBoxTextInUpperCase)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchesPrefix(QStringView(c.field), SearchKey(QStringView(c.box))), c.matches);
}

const MatchCase kMatchCases[] = {
    { "prefix typed in lower case", u"ABRAHAM", u"ab", true },
    { "field in lower case never matches a letter", u"abraham", u"ab", false },
    { "field in mixed case", u"Abraham", u"ab", false },
    { "whole field", u"AB", u"ab", true },
    { "box longer than the field", u"AB", u"abc", false },
    { "empty box matches everything", u"ANY", u"", true },
    { "empty box matches the empty field", u"", u"", true },
    { "empty field and a letter", u"", u"a", false },
    { "blank typed is part of the prefix", u"JO HN", u"jo ", true },
    { "blank typed, none in the field", u"JOHN", u"jo ", false },
    { "address 10.1 matches 10.1.4.7", u"10.1.4.7", u"10.1", true },
    { "address 10.1 matches 10.10.0.5", u"10.10.0.5", u"10.1", true },
    { "address 10.1 matches 10.100.2.3", u"10.100.2.3", u"10.1", true },
    { "address 10.1 does not match 110.1.0.1", u"110.1.0.1", u"10.1", false },
    { "Latin-1 letters upper-cased", u"\u00c9RIC", u"\u00e9r", true },
    { "sharp s stays one character", u"\u00df", u"\u00df", true },
};

INSTANTIATE_TEST_SUITE_P(Table, SearchRule, ::testing::ValuesIn(kMatchCases));

// Rows are BOB/PC9, ANN/PC1 and BEN with an empty station. "b" on column 0 gives rows 0 and 2. An
// empty key keeps all three rows, the empty station included.
TEST(MatchingRows, KeepsMasterOrderAndComparesTheChosenColumn)
{
    platform::ListViewModel master;
    for (const auto& [user, station, address] : { std::tuple { u"BOB", u"PC9", u"10.1.0.1" },
             std::tuple { u"ANN", u"PC1", u"10.10.0.2" }, std::tuple { u"BEN", u"", u"10.2.0.3" } }) {
        const int row = master.append(QString::fromUtf16(user));
        master.setCell(row, 1, QString::fromUtf16(station));
        master.setCell(row, 2, QString::fromUtf16(address));
    }
    EXPECT_EQ(MatchingRows(master, 0, u"b"), (std::vector<int> { 0, 2 }));
    EXPECT_EQ(MatchingRows(master, 1, u"pc"), (std::vector<int> { 0, 1 }));
    EXPECT_EQ(MatchingRows(master, 1, u""), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(MatchingRows(master, 2, u"10.1"), (std::vector<int> { 0, 1 }));
    EXPECT_TRUE(MatchingRows(master, 0, u"z").empty());
}

} // namespace
} // namespace userlist

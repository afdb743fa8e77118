/*
 * Checks that TextGroups, which gives each text in a list a group number, orders texts exactly as
 * compareTexts does, and pins a few fixed results of compareTexts. randomText builds texts from a
 * small alphabet. The parameterized test draws batches of such texts, repeating some of them, and
 * compares the sign of compareTexts with the order of the group numbers for every pair.
 */
#include "platform/TextOrder.h"

#include <gtest/gtest.h>

#include <random>

namespace platform {
namespace {

struct Alphabet {
    const char* name;
    std::u16string characters;
};

std::ostream& operator<<(std::ostream& out, const Alphabet& a)
{
    return out << a.name;
}

QString randomText(std::mt19937& random, const std::u16string& characters, int longest)
{
    QString text;
    // The length runs from 0 to longest inclusive, so with 20 a text has 0 to 20 units, and empty
    // texts occur.
    const int length = static_cast<int>(random() % static_cast<unsigned>(longest + 1));
    for (int i = 0; i < length; ++i) {
        const char16_t c = characters[random() % characters.size()];
        if (c == u'\xD801') { // stands for a whole surrogate pair
            text += QChar(0xD801);
            // One of two low halves is picked at random, so texts that share the high half can
            // still differ.
            text += QChar(random() % 2 ? 0xDC00 : 0xDC28);
        } else {
            text += QChar(c);
        }
    }
    return text;
}

class TextGroupsAgree : public ::testing::TestWithParam<Alphabet> { };

// Groups order the texts exactly as the compare does, for every pair.
TEST_P(TextGroupsAgree, WithTheCompareOnEveryPair)
{
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        std::vector<QString> strings;
        for (int i = 0; i < 400; ++i)
            strings.push_back(
                i > 0 && random() % 5 == 0 ? strings[random() % strings.size()] : randomText(random, GetParam().characters, 20));
        // The views point into strings, which stays unchanged and alive for the whole round.
        const std::vector<QStringView> texts(strings.begin(), strings.end());
        int groupCount = 0;
        const std::vector<int32_t> groups = TextGroups(texts, groupCount);
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_GE(groups[i], 0);
            ASSERT_LT(groups[i], groupCount);
            for (size_t j = 0; j < texts.size(); ++j) {
                const int compared = compareTexts(texts[i], texts[j]);
                // The group order is reduced to -1, 0 or 1 so that it can be matched against the
                // sign of compareTexts, whose size is not fixed.
                const int byGroup = groups[i] < groups[j] ? -1 : (groups[i] > groups[j] ? 1 : 0);
                ASSERT_EQ(compared < 0 ? -1 : (compared > 0 ? 1 : 0), byGroup)
                    << strings[i].toStdString() << " vs " << strings[j].toStdString();
            }
        }
    }
}

const Alphabet kAlphabets[] = {
    { "ASCII names and addresses", u"ABCabc019. -_" },
    { "Latin-1 with sharp s and NUL", u"Aa\u00e9\u00c9\u00df\u00ff\u00de\u00fe\u00d7\u00f7 \u0000" },
    { "micro sign folds beyond Latin-1", u"Mm\u00b5\u03bc\u039c" },
    { "Greek sigmas", u"\u03c3\u03a3\u03c2aA" },
    { "surrogate pairs", u"aA\xD801" },
};

INSTANTIATE_TEST_SUITE_P(Alphabets, TextGroupsAgree, ::testing::ValuesIn(kAlphabets));

TEST(CompareTexts, CaseBlindFirstThenByCode)
{
    EXPECT_LT(compareTexts(u"abc", u"ABD"), 0);
    EXPECT_GT(compareTexts(u"abc", u"ABC"), 0); // 'A' has the lower code
    EXPECT_EQ(compareTexts(u"abc", u"abc"), 0);
    EXPECT_LT(compareTexts(u"10.0.0.10", u"10.0.0.9"), 0); // addresses as text
    // The empty text sorts before any text that is not empty.
    EXPECT_LT(compareTexts(u"", u"A"), 0);
}

} // namespace
} // namespace platform

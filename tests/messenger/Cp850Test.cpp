/*
 * Checks the conversions of text into the CP850 code page, and which recipient names are accepted.
 * Cp850Transliterated turns any text into code-page bytes, substituting near forms and '?' for
 * characters it cannot map. Cp850Exact gives the bytes only when every character exists in the
 * code page. NetbiosNameBytes accepts or refuses a name, and when it accepts one it must yield the
 * same bytes as Cp850Exact.
 */
#include "os/Cp850.h"
#include "os/NetbiosName.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    QString text;
    QByteArray expected;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

class Cp850TransliteratedTest : public testing::TestWithParam<TextCase> { };

TEST_P(Cp850TransliteratedTest, GivesTheCodePageBytes)
{
    // Hex dumps make a mismatch show the differing byte.
    EXPECT_EQ(os::Cp850Transliterated(GetParam().text).toHex(' '), GetParam().expected.toHex(' '));
}

// An accent typed as a separate combining mark becomes the same byte as the precomposed letter.
// Typographic dashes and quotes become ASCII, the euro sign becomes "EUR", and the ellipsis
// becomes three dots. Letters absent from the page lose their accent or are spelled out,
// compatibility forms are decomposed, and a character with nothing near it, even a surrogate pair,
// becomes a single '?'. Control characters pass unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, Cp850TransliteratedTest,
    testing::Values(TextCase { "ascii", QStringLiteral("Hello, World! 1+1=2"), "Hello, World! 1+1=2" },
        TextCase { "letters_of_the_code_page", QStringLiteral("Grüße, Åsa, café ½ ÿ"),
            "Gr\x81\xE1"
            "e, \x8Fsa, caf\x82 \xAB \x98" },
        TextCase { "accent_typed_apart_from_its_letter", QStringLiteral("cafe\u0301"), "caf\x82" },
        TextCase { "dashes_and_quotes", QStringLiteral("\u201EJa\u201C \u2014 \u2018no\u2019 \u2013 x"), "\"Ja\" - 'no' - x" },
        TextCase { "euro_and_ellipsis", QStringLiteral("5 \u20AC\u2026"), "5 EUR..." },
        TextCase { "letters_without_their_accent", QStringLiteral("Łódź, Dvořák, Őrs, œuvre"),
            "L\xA2"
            "dz, Dvor\xA0k, Ors, oeuvre" },
        TextCase { "compatibility_forms", QStringLiteral("\uFB01le \uFF21"), "file A" },
        TextCase { "nothing_near_it", QStringLiteral("\U0001F600 \u4E2D ok"), "? ? ok" },
        TextCase { "control_characters_stay", QStringLiteral("a\tb\nc"), "a\tb\nc" }),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(Cp850ExactTest, RefusesWhatTheCodePageLacks)
{
    // A single character the code page lacks refuses the whole name; no partial bytes are
    // returned.
    EXPECT_EQ(os::Cp850Exact(QStringLiteral("MÜLLER")), QByteArray("M\x9ALLER"));
    EXPECT_EQ(os::Cp850Exact(QStringLiteral("ŁUKASZ")), std::nullopt);
}

struct NameCase {
    const char* name;
    QString text;
    bool valid;
};

void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetbiosNameTest : public testing::TestWithParam<NameCase> { };

TEST_P(NetbiosNameTest, TellsNamesApart)
{
    const auto bytes = os::NetbiosNameBytes(GetParam().text);
    EXPECT_EQ(bytes.has_value(), GetParam().valid);
    if (bytes) {
        // Dereferencing is sound here because an accepted name always converts exactly.
        EXPECT_EQ(*bytes, *os::Cp850Exact(GetParam().text));
    }
}

// The 15-byte limit is counted in code-page bytes: fifteen umlauts, 30 bytes in UTF-8, still pass.
// Empty names, '*', a '#' suffix, tab, line end and DEL are refused, while a leading dash and an
// inner blank are accepted.
INSTANTIATE_TEST_SUITE_P(Names, NetbiosNameTest,
    testing::Values(NameCase { "plain", QStringLiteral("ALICE"), true },
        NameCase { "fifteen_bytes", QStringLiteral("ABCDEFGHIJKLMNO"), true },
        NameCase { "sixteen_bytes", QStringLiteral("ABCDEFGHIJKLMNOP"), false },
        NameCase { "fifteen_letters_of_two_utf8_bytes_each", QStringLiteral("ÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜ"), true },
        NameCase { "empty", QString(), false }, NameCase { "wildcard", QStringLiteral("*"), false },
        NameCase { "star_inside", QStringLiteral("AL*CE"), false }, NameCase { "type_suffix", QStringLiteral("ALICE#03"), false },
        NameCase { "tab", QStringLiteral("AL\tICE"), false }, NameCase { "line_end", QStringLiteral("ALICE\n"), false },
        NameCase { "delete", QStringLiteral("ALICE\x7F"), false },
        NameCase { "letter_outside_the_code_page", QStringLiteral("ŁUKASZ"), false },
        NameCase { "leading_dash", QStringLiteral("-rf"), true }, NameCase { "blank_inside", QStringLiteral("JOHN DOE"), true },
        NameCase { "letter_of_the_code_page", QStringLiteral("MÜLLER"), true }),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

} // namespace

/*
 * Checks that os::NameFromNative and os::NativeName round-trip a path's bytes: each parameter row
 * must come back byte for byte after a trip through QString, whether it is valid UTF-8 or not.
 * Valid UTF-8 must also read as its characters, and a stray byte must stay apart from a properly
 * encoded replacement character.
 */
#include "os/NativeName.h"

#include <gtest/gtest.h>

namespace {

struct Bytes {
    const char* name;
    QByteArray bytes;
};

class NativeName : public testing::TestWithParam<Bytes> { };

// Every string of bytes comes back as it was, so a path read from the
// environment or a folder names the very file it named.
TEST_P(NativeName, KeepsEveryByte)
{
    const QByteArray& bytes = GetParam().bytes;
    // Both sides are compared as hex with spaces, so a failure prints each byte rather than raw
    // text.
    EXPECT_EQ(os::NativeName(os::NameFromNative(bytes)).toHex(' '), bytes.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Names, NativeName,
    testing::Values(Bytes { "ascii", "/tmp/x" }, Bytes { "utf8", "/tmp/caf\xc3\xa9/\xe2\x82\xac/\xf0\x9f\x98\x80" },
        Bytes { "latin1", "/tmp/caf\xe9" }, Bytes { "the_replacement_character_itself", "/tmp/caf\xef\xbf\xbd" },
        Bytes { "a_lone_continuation_byte", "a\x80z" }, Bytes { "an_overlong_slash", "a\xc0\xafz" },
        Bytes { "an_encoded_surrogate", "a\xed\xa0\x80z" }, Bytes { "past_u10ffff", "a\xf4\x90\x80\x80z" },
        Bytes { "cut_short_at_the_end", "a\xe2\x82" }, Bytes { "four_bytes_then_an_invalid_one", "\xf0\x9f\x98\x80\xff" }),
    [](const testing::TestParamInfo<Bytes>& info) { return std::string(info.param.name); });

TEST(NativeNameText, ValidUtf8ReadsAsItsCharactersAndLookAlikesStayApart)
{
    EXPECT_EQ(os::NameFromNative("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    // If both mapped to the same QString, the trip back could not know which bytes to restore, and
    // one of them would name another file.
    EXPECT_NE(os::NameFromNative("caf\xe9"), os::NameFromNative("caf\xef\xbf\xbd"));
    EXPECT_EQ(os::NativeName(QStringLiteral("caf\u00e9")), QByteArray("caf\xc3\xa9"));
}

} // namespace

/*
 * Checks that app::VersionLine writes the three 16-bit numbers in plain decimal, without padding
 * and with dots between them, after a fixed prefix. The largest case covers 65535 in every field.
 */
#include "app/VersionLine.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    uint16_t major, minor, revision;
    const char* line;
};

class VersionLine : public ::testing::TestWithParam<VersionCase> { };

TEST_P(VersionLine, JoinsThePlainNumbersAfterThePrefix)
{
    EXPECT_EQ(app::VersionLine(GetParam().major, GetParam().minor, GetParam().revision).toStdString(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Numbers, VersionLine,
    ::testing::Values(VersionCase { 1, 0, 42, "Quorvel Software : Lorvane : Version 1.0.42" },
        VersionCase { 10, 205, 7, "Quorvel Software : Lorvane : Version 10.205.7" },
        VersionCase { 65535, 65535, 65535, "Quorvel Software : Lorvane : Version 65535.65535.65535" }));

// The build's version macros must give exactly 1.0.42. This test must change whenever the version
// does.
TEST(VersionLine, TheBuildIsVersion1_0_42)
{
    EXPECT_EQ(app::VersionLine(LORVANE_VERSION_MAJOR, LORVANE_VERSION_MINOR, LORVANE_VERSION_PATCH),
        QStringLiteral("Quorvel Software : Lorvane : Version 1.0.42"));
}

} // namespace

#include "platform/TextMeasure.h"
#include "app/Fonts.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <random>

namespace platform {
namespace {

struct FontCase {
    const char* name;
    QFont (*font)();
};

std::ostream& operator<<(std::ostream& out, const FontCase& c)
{
    return out << c.name;
}

class TextWidths : public ::testing::TestWithParam<FontCase> { };

// The added-up width of a text is the width the font gives the whole text
// drawn plain, for every Latin-1 text, ligature pairs and kerning pairs
// included; other texts are measured whole.
TEST_P(TextWidths, EqualTheWholeTextMeasured)
{
    const QFont plain = TextMeasure::PlainFont(GetParam().font());
    TextMeasure measure(plain);
    const QFontMetrics metrics(plain);
    std::mt19937 random(11);
    std::u16string characters;
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        characters.push_back(c);
    characters += u"\u00ad\u0001\u03a3\u4e2d";
    for (const char* fixed : { "TM", "fi", "AV", "WA", "To", "LT", "ffl" })
        EXPECT_EQ(measure.width(QString::fromLatin1(fixed)), metrics.horizontalAdvance(QString::fromLatin1(fixed))) << fixed;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            text += QChar(characters[random() % characters.size()]);
        ASSERT_EQ(measure.width(text), metrics.horizontalAdvance(text)) << text.toStdString();
    }
}

const FontCase kFonts[] = {
    { "caption font", [] { return app::CaptionFont(8.25); } },
    { "window font", [] { return app::DefaultFont(); } },
};

INSTANTIATE_TEST_SUITE_P(Fonts, TextWidths, ::testing::ValuesIn(kFonts));

} // namespace
} // namespace platform

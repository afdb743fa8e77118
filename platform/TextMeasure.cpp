#include "platform/TextMeasure.h"

#include <cmath>

namespace platform {
namespace {

// Characters drawn on their own, one glyph each: printable ASCII and
// Latin-1 without the soft hyphen, which is shown only at a line break.
bool plainCharacter(char16_t c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF && c != 0xAD); }

} // namespace

QFont TextMeasure::PlainFont(QFont font)
{
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

TextMeasure::TextMeasure(const QFont& font)
    : m_font(PlainFont(font))
    , m_metrics(m_font)
    , m_metricsF(m_font)
{
    m_advances.fill(-1.0);
}

double TextMeasure::advance(char16_t character)
{
    double& known = m_advances[character];
    if (known < 0)
        known = m_metricsF.horizontalAdvance(QChar(character));
    return known;
}

int TextMeasure::width(QStringView text)
{
    double sum = 0;
    for (const QChar c : text) {
        if (!plainCharacter(c.unicode()))
            return m_metrics.horizontalAdvance(text.toString());
        sum += advance(c.unicode());
    }
    // The advances are whole 64ths of a pixel, so the sum is exact and
    // rounds as the metrics round the whole text.
    return static_cast<int>(std::lround(sum));
}

} // namespace platform

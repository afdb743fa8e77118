#include "platform/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Characters drawn on their own, one glyph each: printable ASCII and
// Latin-1 without the soft hyphen, which is shown only at a line break.
bool plainCharacter(char16_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF && c != 0xAD);
}

// The font metrics add up a text's width in 26.6 fixed point, which wraps
// past 2^25 pixels: a longer text is measured in pieces of this many
// characters, short enough for any font.
constexpr qsizetype kPiece = 4096;

// A width no int can hold is the widest one.
int toWidth(double pixels)
{
    return pixels >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                             : static_cast<int>(std::lround(pixels));
}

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
    for (char16_t c = 0; c < m_advances.size(); ++c)
        m_advances[c] = plainCharacter(c) ? m_metricsF.horizontalAdvance(QChar(c)) : -1.0;
}

int TextMeasure::width(QStringView text)
{
    double sum = 0;
    const char16_t* units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = units[i];
        const double advance = c < m_advances.size() ? m_advances[c] : -1.0;
        if (advance < 0)
            return measured(text);
        sum += advance;
    }
    // The advances are whole 64ths of a pixel, so the sum is exact and
    // rounds as the metrics round the whole text.
    return toWidth(sum);
}

int TextMeasure::measured(QStringView text)
{
    if (text.size() <= kPiece)
        return m_metrics.horizontalAdvance(text.toString());
    double sum = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(start + kPiece, text.size());
        // A pair of surrogates is one character: the piece keeps it whole.
        if (end < text.size() && QChar::isHighSurrogate(text[end - 1].unicode()))
            --end;
        sum += m_metrics.horizontalAdvance(text.sliced(start, end - start).toString());
        start = end;
    }
    return toWidth(sum);
}

} // namespace platform

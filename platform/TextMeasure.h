#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringView>

#include <array>

namespace platform {

// The width in pixels of cell texts as a list draws them. Lists draw text as
// the platform's list control does: without kerning and without ligatures.
// A text then is as wide as its characters together, so the width of a text
// of plain Latin-1 characters is added up from a table; any other text is
// measured whole (a very long one in pieces). A width beyond what an int
// holds is the largest int.
class TextMeasure final {
public:
    explicit TextMeasure(const QFont& font);

    // The font a list must draw with for its widths to hold.
    static QFont PlainFont(QFont font);

    const QFont& font() const { return m_font; }
    int width(QStringView text);

private:
    int measured(QStringView text); // by the font's metrics

    QFont m_font;
    QFontMetrics m_metrics;
    QFontMetricsF m_metricsF;
    std::array<double, 256> m_advances; // -1: not drawn on its own
};

} // namespace platform

/*
 * Works out the first column UpdateGauge whitens, rounding the mark up and clamping it to 0
 * through width+1.
 */
#include "app/GaugeMark.h"

#include <algorithm>
#include <cmath>

namespace app {

int FirstWhiteColumn(int width, double percent)
{
    const float perPercent = static_cast<float>(width / 100.0);
    const double mark = width - (100.0 - percent) * static_cast<double>(perPercent);
    return static_cast<int>(std::clamp(std::ceil(mark), 0.0, width + 1.0));
}

} // namespace app

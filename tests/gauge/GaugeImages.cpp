/*
 * Builds the expected gauge pictures from the gauge's colour table and per-row shading rule,
 * without calling the drawing code. It also provides the comparison and formatting helpers the
 * tests use. StartColour gives each column's row-1 colour, Shade and ShadedPixel turn it into the
 * colour for any row, and ExpectedGradient lays those columns into a 137 x 25 background image.
 * ApplyExpectedFrame then paints the border over any image of any size, and SameImage and Rgb
 * report mismatches as readable components.
 */
#include "GaugeImages.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace gaugetest {
namespace {

// The greens of the red-to-yellow columns 1 to 67, as the gauge's table
// lists them; the yellow-to-green reds are the same list taken from 255.
constexpr std::array<int, 67> kGreens = { 0, 4, 8, 11, 15, 19, 23, 27, 30, 34, 38, 42, 46, 49, 53, 57, 61, 65, 69, 72, 76, 80, 84,
    88, 91, 95, 99, 103, 107, 110, 114, 118, 122, 126, 129, 133, 137, 141, 145, 148, 152, 156, 160, 164, 167, 171, 175, 179, 183,
    187, 190, 194, 198, 202, 206, 209, 213, 217, 221, 225, 228, 232, 236, 240, 244, 247, 251 };

} // namespace

// Columns 1 to 67 run red to yellow, with green taken from kGreens. Columns 68 to 134 run yellow
// to green, with red lowered by the same list (column 69: 255 - 4 = 251). Column 135 is pure
// green; c counts from 1.
QRgb StartColour(int c)
{
    if (c <= 67)
        return qRgb(255, kGreens[c - 1], 0);
    if (c <= 134)
        return qRgb(255 - kGreens[c - 68], 255, 0);
    return qRgb(0, 255, 0);
}

// Rows 1 to 12 brighten by 10 per row. Row 13 restarts at v + 120, or at 255 once v reaches 145,
// and later rows darken by 10, clamped to 0 to 255. For green 137 that gives 247 at row 12, 255 at
// row 13 (257 clamped) and 247 at row 14.
int Shade(int v, int y)
{
    if (y <= 12)
        return std::min(255, v + 10 * (y - 1));
    const int a = v < 145 ? v + 120 : 255;
    return std::min(255, std::max(0, a - 10 * (y - 13)));
}

QRgb ShadedPixel(QRgb start, int y)
{
    return qRgb(Shade(qRed(start), y), Shade(qGreen(start), y), Shade(qBlue(start), y));
}

QImage ExpectedGradient(int columns)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kBackground);
    // Column 0, every column past `columns`, and rows 0 and 24 keep the background.
    for (int c = 1; c <= columns; ++c)
        for (int y = 1; y <= kHeight - 2; ++y)
            image.setPixel(c, y, ShadedPixel(StartColour(c), y));
    return image;
}

void ApplyExpectedFrame(QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const QRgb corner = qRgb(224, 223, 227);
    const QRgb next = qRgb(172, 171, 167);
    const QRgb curve = qRgb(127, 126, 125);
    const QRgb edge = qRgb(104, 104, 104);
    // Each edge reads corner, next-to-corner, curve, edge ..., curve,
    // next-to-corner, corner.
    auto along = [](int i, int length, QRgb corner, QRgb next, QRgb curve, QRgb edge) {
        // The distance to the nearer end picks the colour: on a 137-pixel edge, positions 2 and
        // 134 get curve and 68 gets edge.
        const int fromEnd = std::min(i, length - 1 - i);
        return fromEnd == 0 ? corner : fromEnd == 1 ? next : fromEnd == 2 ? curve : edge;
    };
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, 0, along(x, w, corner, next, curve, edge));
        image.setPixel(x, h - 1, along(x, w, corner, next, curve, edge));
    }
    for (int y = 0; y < h; ++y) {
        image.setPixel(0, y, along(y, h, corner, next, curve, edge));
        image.setPixel(w - 1, y, along(y, h, corner, next, curve, edge));
    }
    // One step in diagonally from each corner also gets the curve colour.
    for (auto [x, y] : { std::pair { 1, 1 }, { w - 2, 1 }, { 1, h - 2 }, { w - 2, h - 2 } })
        image.setPixel(x, y, curve);
}

std::string Rgb(QRgb colour)
{
    std::ostringstream out;
    out << "(" << qRed(colour) << ", " << qGreen(colour) << ", " << qBlue(colour) << ")";
    return out.str();
}

::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            // Alpha is forced to opaque, so only the colour channels are compared.
            const QRgb a = actual.pixel(x, y) | 0xff000000;
            const QRgb e = expected.pixel(x, y) | 0xff000000;
            // Every difference is counted, but only the first is described.
            if (a != e && differing++ == 0)
                first << "pixel (" << x << ", " << y << ") is " << Rgb(a) << ", expected " << Rgb(e);
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ; first " << first.str();
}

} // namespace gaugetest

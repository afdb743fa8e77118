#include "app/GaugeDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace app::gauge {
namespace {

// A colour while its column is painted: the components may pass 255 or fall
// below 0 between two steps, and the clamps bring them back only where the
// shading says so.
struct Components {
    int16_t r;
    int16_t g;
    int16_t b;
};

QRgb colourOf(const Components& c)
{
    auto channel = [](int16_t v) { return std::clamp<int>(v, 0, 255); };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

void forEach(Components& c, auto&& change)
{
    change(c.r);
    change(c.g);
    change(c.b);
}

// One column: lighter by d per row down to the middle, darker by d per row
// from there to the second row from the bottom. The top row and the bottom
// row stay as the clear left them.
void paintColumn(PixelSurface& pic, int column, Components c)
{
    const int height = pic.ScaleHeight();
    const double d = 250.0 / height;
    int y = 1;
    for (; y <= height / 2.0; ++y) {
        forEach(c, [](int16_t& v) { v = std::min<int16_t>(v, 255); });
        pic.SetForeColor(colourOf(c));
        forEach(c, [d](int16_t& v) {
            if (v < 255)
                v = static_cast<int16_t>(Nearest(v + d));
        });
        pic.PSet(column, y);
    }
    // No upper clamp here: a component that the last lightening step took
    // past 255 starts the darkening from there, which keeps the lower half
    // of the bright columns at full strength one row longer.
    for (; y <= height - 2; ++y) {
        forEach(c, [](int16_t& v) { v = std::max<int16_t>(v, 0); });
        pic.SetForeColor(colourOf(c));
        forEach(c, [d](int16_t& v) {
            if (v > 0)
                v = static_cast<int16_t>(Nearest(v - d));
        });
        pic.PSet(column, y);
    }
}

} // namespace

int Nearest(double v)
{
    // The default floating-point rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(v));
}

void DrawGradient(PixelSurface& Pic, double Percent)
{
    Pic.Cls();
    if (Percent == 0)
        return;
    const double W = Pic.ScaleWidth() - 2.5;
    const double U = W / 100;
    const double s = 512 / W;
    int X = 0;

    // Counters advance by repeated addition, not by multiplication: the
    // rounding of each column's colour follows the summed value.
    double g = 0;
    for (; g <= 255; g = g + s) {
        if (X > Percent * U)
            return;
        paintColumn(Pic, X + 1, { 255, static_cast<int16_t>(Nearest(g)), 0 });
        ++X;
    }
    double r = 255;
    for (; r >= 0; r = r - s) {
        if (X > Percent * U)
            return;
        paintColumn(Pic, X + 1, { static_cast<int16_t>(Nearest(r)), 255, 0 });
        ++X;
    }
    // The counter stopped just below 0; the closing column is the full green.
    paintColumn(Pic, X + 1, { static_cast<int16_t>(std::max(0, Nearest(r))), 255, 0 });
}

void DrawGaugeFrame(PixelSurface& Pic)
{
    const int SW = Pic.ScaleWidth();
    const int SH = Pic.ScaleHeight();
    auto dots = [&Pic](QRgb colour, std::initializer_list<std::pair<int, int>> points) {
        Pic.SetForeColor(colour);
        for (const auto& [x, y] : points)
            Pic.PSet(x, y);
    };
    dots(qRgb(224, 223, 227), { { 0, 0 }, { SW - 1, 0 }, { 0, SH - 1 }, { SW - 1, SH - 1 } });
    dots(qRgb(172, 171, 167),
        { { 0, 1 }, { 1, 0 }, { 0, SH - 2 }, { SW - 2, 0 }, { SW - 1, 1 }, { 1, SH - 1 }, { SW - 1, SH - 2 },
            { SW - 2, SH - 1 } });
    dots(qRgb(127, 126, 125),
        { { 1, 1 }, { 2, 0 }, { 0, 2 }, { SW - 2, 1 }, { SW - 1, 2 }, { SW - 3, 0 }, { 1, SH - 2 }, { 2, SH - 1 }, { 0, SH - 3 },
            { SW - 1, SH - 3 }, { SW - 2, SH - 2 }, { SW - 3, SH - 1 } });
    Pic.SetForeColor(qRgb(104, 104, 104));
    Pic.Line(3, 0, SW - 3, 0);
    Pic.Line(0, 3, 0, SH - 3);
    Pic.Line(3, SH - 1, SW - 3, SH - 1);
    Pic.Line(SW - 1, 3, SW - 1, SH - 3);
}

void UpdateGauge(PixelSurface& Source, PixelSurface& Target, double Percent)
{
    Source.Hide();
    Target.CopyFrom(Source);
    const int SW = Target.ScaleWidth();
    const int SH = Target.ScaleHeight();
    // The unit is kept in single precision: at 137 pixels it is a hair above
    // 1.37, which decides where a mark lying on a half pixel falls.
    const float U = static_cast<float>(SW / 100.0);
    const double Rest = 100 - Percent;
    Target.SetForeColor(qRgb(255, 255, 255));
    for (int x = SW; x >= SW - Rest * U; --x)
        Target.Line(x, 0, x, SH);
    DrawGaugeFrame(Target);
    Target.Refresh();
}

} // namespace app::gauge

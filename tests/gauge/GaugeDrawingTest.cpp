// The gauge's pictures, compared whole against those built from its tables.
#include "app/GaugeDrawing.h"
#include "GaugeImages.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gaugetest;
using app::PixelSurface;

namespace {

// Counts the repaints a window would get.
class CountingSurface final : public PixelSurface {
public:
    using PixelSurface::PixelSurface;
    // Replaces the repaint with a counter, so a test can require that UpdateGauge asks for exactly
    // one refresh of its target.
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

// Builds a fresh surface on the magenta background and draws the gradient into it. The default
// width of 137 is the one the GaugeImages tables describe; other widths reach the edge cases
// below.
PixelSurface Gradient(double percent, int width = kWidth)
{
    PixelSurface surface(width, kHeight, kBackground);
    app::gauge::DrawGradient(surface, percent);
    return surface;
}

struct NearestCase {
    double value;
    int expected;
};

class NearestTest : public ::testing::TestWithParam<NearestCase> { };

// Exact halves go to the even neighbour in both directions (2.5 to 2, 3.5 to 4, -0.5 and 0.5 to
// 0), while values just off a half, like 205.513 or -1.755, go to the nearer integer.
TEST_P(NearestTest, RoundsHalvesToEven)
{
    EXPECT_EQ(app::gauge::Nearest(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, NearestTest,
    ::testing::Values(NearestCase { 2.5, 2 }, NearestCase { 3.5, 4 }, NearestCase { -0.5, 0 }, NearestCase { 0.5, 0 },
        NearestCase { 49.487, 49 }, NearestCase { 167.494, 167 }, NearestCase { 205.513, 206 }, NearestCase { -1.755, -2 },
        NearestCase { -0.048, 0 }));

struct GradientCase {
    const char* name;
    double percent;
    int columns; // gradient columns painted, from column 1
};

class DrawGradientTest : public ::testing::TestWithParam<GradientCase> { };

// ExpectedGradient paints exactly columns 1 to `columns`, so a gradient that stops one column
// early or late, or marks a border column, fails the whole-image comparison.
TEST_P(DrawGradientTest, PaintsTheWholePictureUpToThePercent)
{
    EXPECT_TRUE(SameImage(Gradient(GetParam().percent).Image(), ExpectedGradient(GetParam().columns)));
}

// At 100 every interior column from 1 to 135 is painted, and columns 0 and 136 stay on the
// background.
INSTANTIATE_TEST_SUITE_P(Percents, DrawGradientTest,
    ::testing::Values(GradientCase { "nothing_at_0", 0, 0 },
        // X = 0 and 1 pass the test against 1.345, X = 2 does not.
        GradientCase { "two_columns_at_1", 1, 2 }, GradientCase { "first_yellow_to_green_column_at_50", 50, 68 },
        GradientCase { "every_column_and_the_closing_one_at_100", 100, 135 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawGradient, ClearsWhatWasThereBefore)
{
    PixelSurface surface(kWidth, kHeight, kBackground);
    surface.SetForeColor(qRgb(1, 2, 3));
    // The stray line crosses the whole surface, border included, so it stays visible unless
    // drawing at 0 percent resets every pixel to the back colour.
    surface.Line(0, 0, kWidth, kHeight);
    app::gauge::DrawGradient(surface, 0);
    EXPECT_TRUE(SameImage(surface.Image(), ExpectedGradient(0)));
}

// The gauge's own table of telling columns (red, green, blue) for rows
// 1, 2, 12, 13, 14 and 23.
struct TellingColumn {
    int column;
    // Six expected colours, in the same order as the rows array in the test: rows 1, 2, 12, 13, 14
    // and 23.
    std::vector<QRgb> rows;
};

class TellingColumnTest : public ::testing::TestWithParam<TellingColumn> { };

TEST_P(TellingColumnTest, ShadesAsTheTableSays)
{
    const PixelSurface surface = Gradient(100);
    const int rows[] = { 1, 2, 12, 13, 14, 23 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Rgb(surface.Image().pixel(GetParam().column, rows[i])), Rgb(GetParam().rows[i]))
            << "column " << GetParam().column << ", row " << rows[i];
}

// Column 1 shows the shading rule. Red stays clamped at 255, while green and blue climb 10 per row
// to 110 at row 12, jump to 120 at row 13, then fall 10 per row to 20 at row 23.
INSTANTIATE_TEST_SUITE_P(Table, TellingColumnTest,
    ::testing::Values(TellingColumn { 1,
                          { qRgb(255, 0, 0), qRgb(255, 10, 10), qRgb(255, 110, 110), qRgb(255, 120, 120), qRgb(245, 110, 110),
                              qRgb(155, 20, 20) } },
        TellingColumn { 2,
            { qRgb(255, 4, 0), qRgb(255, 14, 10), qRgb(255, 114, 110), qRgb(255, 124, 120), qRgb(245, 114, 110),
                qRgb(155, 24, 20) } },
        // Green 257 entering row 13: painted 255, and the excess carries on.
        TellingColumn { 37,
            { qRgb(255, 137, 0), qRgb(255, 147, 10), qRgb(255, 247, 110), qRgb(255, 255, 120), qRgb(245, 247, 110),
                qRgb(155, 157, 20) } },
        TellingColumn { 45,
            { qRgb(255, 167, 0), qRgb(255, 177, 10), qRgb(255, 255, 110), qRgb(255, 255, 120), qRgb(245, 245, 110),
                qRgb(155, 155, 20) } },
        TellingColumn { 67,
            { qRgb(255, 251, 0), qRgb(255, 255, 10), qRgb(255, 255, 110), qRgb(255, 255, 120), qRgb(245, 245, 110),
                qRgb(155, 155, 20) } },
        TellingColumn { 68,
            { qRgb(255, 255, 0), qRgb(255, 255, 10), qRgb(255, 255, 110), qRgb(255, 255, 120), qRgb(245, 245, 110),
                qRgb(155, 155, 20) } },
        TellingColumn { 69,
            { qRgb(251, 255, 0), qRgb(255, 255, 10), qRgb(255, 255, 110), qRgb(255, 255, 120), qRgb(245, 245, 110),
                qRgb(155, 155, 20) } },
        TellingColumn { 100,
            { qRgb(133, 255, 0), qRgb(143, 255, 10), qRgb(243, 255, 110), qRgb(253, 255, 120), qRgb(243, 245, 110),
                qRgb(153, 155, 20) } },
        TellingColumn { 134,
            { qRgb(4, 255, 0), qRgb(14, 255, 10), qRgb(114, 255, 110), qRgb(124, 255, 120), qRgb(114, 245, 110),
                qRgb(24, 155, 20) } },
        TellingColumn { 135,
            { qRgb(0, 255, 0), qRgb(10, 255, 10), qRgb(110, 255, 110), qRgb(120, 255, 120), qRgb(110, 245, 110),
                qRgb(20, 155, 20) } }),
    [](const auto& info) { return "column_" + std::to_string(info.param.column); });

// The counters that land closest to a half pixel value.
struct HalfwayCase {
    int column;
    // The colour at row 1, where shading adds nothing, so it is the rounded start colour itself.
    QRgb start;
};

class HalfwayCounterTest : public ::testing::TestWithParam<HalfwayCase> { };

TEST_P(HalfwayCounterTest, RoundsTheSummedCounter)
{
    EXPECT_EQ(Rgb(Gradient(100).Image().pixel(GetParam().column, 1)), Rgb(GetParam().start));
}

// Columns 14 and 45 carry greens 49 and 167, and columns 81 and 112 carry reds 206 and 88. These
// are the same results as the Nearest cases 49.487, 167.494 and 205.513; 88 is 255 minus 167.
INSTANTIATE_TEST_SUITE_P(Columns, HalfwayCounterTest,
    ::testing::Values(HalfwayCase { 14, qRgb(255, 49, 0) }, HalfwayCase { 45, qRgb(255, 167, 0) },
        HalfwayCase { 81, qRgb(206, 255, 0) }, HalfwayCase { 112, qRgb(88, 255, 0) }),
    [](const auto& info) { return "column_" + std::to_string(info.param.column); });

TEST(DrawGradient, ClosingColumnOfAWideSurfaceStartsFromRedZero)
{
    // At 172 pixels the yellow-to-green counter ends near -1.755, which
    // rounds to -2; the closing column is the last pixel column.
    const PixelSurface surface = Gradient(100, 172);
    // The gradient covers rows 1 to 23 only, so the closing column is checked over just those
    // rows.
    for (int y = 1; y <= kHeight - 2; ++y)
        EXPECT_EQ(Rgb(surface.Image().pixel(171, y)), Rgb(ShadedPixel(qRgb(0, 255, 0), y))) << "row " << y;
    EXPECT_EQ(Rgb(surface.Image().pixel(170, 1)), Rgb(qRgb(1, 255, 0)));
    EXPECT_EQ(Rgb(surface.Image().pixel(85, 1)), Rgb(qRgb(255, 254, 0))); // last red-to-yellow column, 253.73
    EXPECT_EQ(Rgb(surface.Image().pixel(86, 1)), Rgb(qRgb(255, 255, 0)));
    // The gradient never touches the top and bottom rows, which stay on the background in every
    // column.
    for (int x = 0; x < 172; ++x) {
        EXPECT_EQ(surface.Image().pixel(x, 0), kBackground) << "column " << x;
        EXPECT_EQ(surface.Image().pixel(x, kHeight - 1), kBackground) << "column " << x;
    }
}

TEST(DrawGradient, StopsOnlyWhenTheColumnCountPassesTheMark)
{
    // 15 pixels make the unit exactly 0.125: at 40 the mark is 5.0, and
    // X = 5 is not past it, so column 6 is painted and column 7 is not.
    const PixelSurface surface = Gradient(40, 15);
    EXPECT_NE(surface.Image().pixel(6, 1), kBackground);
    EXPECT_EQ(surface.Image().pixel(7, 1), kBackground);
}

class DrawGaugeFrameTest : public ::testing::TestWithParam<QSize> { };

// The frame writes only the outermost ring and one inner pixel at each corner; comparing the whole
// image proves every other pixel keeps the background.
TEST_P(DrawGaugeFrameTest, DrawsTheBorderAndTheFourInnerCornersOnly)
{
    const QSize size = GetParam();
    PixelSurface surface(size.width(), size.height(), kBackground);
    app::gauge::DrawGaugeFrame(surface);
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(kBackground);
    ApplyExpectedFrame(expected);
    EXPECT_TRUE(SameImage(surface.Image(), expected));
}

// At 9 x 7 the patterns from both ends nearly meet: a 7-pixel side reads corner, next, curve,
// edge, curve, next, corner, with a single edge pixel.
INSTANTIATE_TEST_SUITE_P(Sizes, DrawGaugeFrameTest, ::testing::Values(QSize(137, 25), QSize(172, 25), QSize(9, 7)),
    [](const auto& info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

// The gauge's table of which interior columns show the gradient.
struct UpdateCase {
    const char* name;
    double percent;
    int gradientColumns; // columns 1 to this show the gradient, the rest white
};

class UpdateGaugeTest : public ::testing::TestWithParam<UpdateCase> {
protected:
    // Before each case the source holds the full 100 percent gradient, which UpdateGauge reads
    // from.
    void SetUp() override { app::gauge::DrawGradient(source, 100); }

    PixelSurface source { kWidth, kHeight, kBackground };
    // A counting target, so each case can also check how many refreshes one update causes.
    CountingSurface target { kWidth, kHeight, kBackground };
};

TEST_P(UpdateGaugeTest, ShowsTheGradientUpToTheMarkInsideTheFrame)
{
    // Whatever the target showed before is gone.
    target.SetForeColor(qRgb(9, 9, 9));
    // A dark line across row 5, so any content left over in the target would show in the
    // comparison.
    target.Line(0, 5, kWidth, 5);

    app::gauge::UpdateGauge(source, target, GetParam().percent);

    // The expected picture is the full gradient, whitened from column gradientColumns + 1 to the
    // right edge, then framed. For p25, columns 1 to 34 keep the gradient and 35 to 136 turn white
    // before the frame is drawn over them.
    QImage expected = ExpectedGradient(135);
    for (int x = GetParam().gradientColumns + 1; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            expected.setPixel(x, y, kWhite);
    ApplyExpectedFrame(expected);
    EXPECT_TRUE(SameImage(target.Image(), expected));
    EXPECT_EQ(target.refreshes, 1);
    EXPECT_FALSE(source.Visible());
    EXPECT_TRUE(target.Visible());
    // The buffer is only read: it never holds the frame or the white.
    EXPECT_TRUE(SameImage(source.Image(), ExpectedGradient(135)));
}

TEST_P(UpdateGaugeTest, LeavesNoBackgroundPixelVisible)
{
    // Counts pixels still on the magenta background. Together the gradient, the white and the
    // frame must cover every pixel at every percent.
    app::gauge::UpdateGauge(source, target, GetParam().percent);
    int background = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            background += target.Image().pixel(x, y) == kBackground;
    EXPECT_EQ(background, 0);
}

// Where the gradient ends follows the percent times 1.37. For example, 25 gives 34.25 and keeps 34
// columns, 99 gives 135.63 and keeps all 135, and 0.5 gives 0.685 and keeps none.
INSTANTIATE_TEST_SUITE_P(Percents, UpdateGaugeTest,
    ::testing::Values(UpdateCase { "p0", 0, 0 }, UpdateCase { "p0_5_mark_at_0_685", 0.5, 0 }, UpdateCase { "p1", 1, 1 },
        UpdateCase { "p25", 25, 34 }, UpdateCase { "p50", 50, 68 }, UpdateCase { "p98", 98, 134 }, UpdateCase { "p99", 99, 135 },
        UpdateCase { "p100", 100, 135 },
        // 49.6350364 x 1.37 falls just short of 68 in double precision, but
        // the single-precision unit takes it just past, whitening column 69.
        UpdateCase { "single_precision_unit_p50_3649636", 50.3649636, 68 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateGauge, PixelsNearTheTopLeftCorner)
{
    PixelSurface source(kWidth, kHeight, kBackground);
    PixelSurface target(kWidth, kHeight, kBackground);
    app::gauge::DrawGradient(source, 100);
    app::gauge::UpdateGauge(source, target, 100);
    // The frame paints over the gradient here: pixel (1, 1) takes the inner corner's curve colour,
    // not column 1's red.
    EXPECT_EQ(Rgb(target.Image().pixel(1, 1)), Rgb(qRgb(127, 126, 125)));
    // Column 2, row 1 keeps the gradient's start colour (255, 4, 0); it is the first pixel past
    // the inner corner.
    EXPECT_EQ(Rgb(target.Image().pixel(2, 1)), Rgb(qRgb(255, 4, 0)));
    EXPECT_EQ(Rgb(target.Image().pixel(0, 0)), Rgb(qRgb(224, 223, 227)));
}

} // namespace

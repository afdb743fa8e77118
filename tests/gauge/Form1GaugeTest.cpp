// The gauge's two picture boxes on the main window.
#include "GaugeImages.h"
#include "app/Form1.h"
#include "app/GaugeDrawing.h"
#include "tests/support/Form1Probe.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using app::Form1;
using app::Form1Probe;
using gaugetest::SameImage;

namespace {

// Checks the main window's two gauge picture boxes against the plain gauge drawing code. The
// fixture shows a fresh Form1 before each test. Both boxes must start as 137 x 25 surfaces of the
// palette's Base colour, sampled at the centre pixel (68, 12), with only Picture3 visible. After
// the form draws and updates its gauge through the probe, Picture3 must match the same two calls
// run on bare PixelSurfaces, and Picture4 must end hidden.
class Form1Gauge : public ::testing::Test {
protected:
    void SetUp() override { form.show(); }
    Form1 form;
};

TEST_F(Form1Gauge, BoxesAreSurfacesOfTheGaugeSizeOnTheWindowColour)
{
    const QRgb window = QApplication::palette().color(QPalette::Base).rgb();
    for (app::PictureBox* box : { form.Picture3, form.Picture4 }) {
        EXPECT_EQ(box->ScaleWidth(), 137);
        EXPECT_EQ(box->ScaleHeight(), 25);
        EXPECT_EQ(box->Image().pixel(68, 12), window);
    }
    EXPECT_TRUE(form.Picture3->isVisible());
    EXPECT_FALSE(form.Picture4->isVisible());
}

TEST_F(Form1Gauge, UpdateShowsTheFramedGradientOnScreenAndHidesTheBuffer)
{
    Form1Probe::DrawGradient(form, *form.Picture4, 100);
    form.Picture4->show(); // every update hides it again
    Form1Probe::UpdateGauge(form, *form.Picture4, *form.Picture3, 50);

    app::PixelSurface source(137, 25, form.Picture4->BackColor());
    app::PixelSurface expected(137, 25, form.Picture3->BackColor());
    app::gauge::DrawGradient(source, 100);
    app::gauge::UpdateGauge(source, expected, 50);
    EXPECT_TRUE(SameImage(form.Picture3->Image(), expected.Image()));
    // grab() renders the widget itself, so this also checks what the box paints on screen, not
    // only the image it stores.
    EXPECT_TRUE(SameImage(form.Picture3->grab().toImage(), expected.Image()));
    EXPECT_FALSE(form.Picture4->isVisible());
    EXPECT_FALSE(form.Picture4->Visible());
}

} // namespace

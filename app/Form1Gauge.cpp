// The progress gauge beside the status line.
#include "app/Form1.h"

#include "app/GaugeDrawing.h"

namespace app {

void Form1::DrawGradient(PictureBox& Pic, double Percent)
{
    gauge::DrawGradient(Pic, Percent);
}

void Form1::DrawGaugeFrame(PictureBox& Pic)
{
    gauge::DrawGaugeFrame(Pic);
}

void Form1::UpdateGauge(PictureBox& Source, PictureBox& Target, double Percent)
{
    gauge::UpdateGauge(Source, Target, Percent);
}

} // namespace app

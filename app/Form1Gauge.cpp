// The progress gauge beside the status line.
#include "app/Form1.h"

namespace app {

void Form1::DrawGradient(PictureBox& /*Pic*/, double /*Percent*/) { }

void Form1::DrawGaugeFrame(PictureBox& /*Pic*/) { }

void Form1::UpdateGauge(PictureBox& /*Source*/, PictureBox& /*Target*/, double /*Percent*/) { }

} // namespace app

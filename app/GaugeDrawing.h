#pragma once

#include "app/PixelSurface.h"

// The progress gauge's drawing: a red-yellow-green gradient shaded from top
// to bottom, painted once per load into a hidden buffer, and the visible
// gauge made from it at each step of progress.
namespace app::gauge {

// The whole number nearest to v; a value halfway between two goes to the
// even one (2.5 gives 2, 3.5 gives 4).
int Nearest(double v);

// Clears the surface and paints the gradient column by column from the
// left, up to Percent of its width (0 paints nothing).
void DrawGradient(PixelSurface& Pic, double Percent);

// The one-pixel dark grey frame with softened corners along the border.
void DrawGaugeFrame(PixelSurface& Pic);

// Hides Source; Target shows Source's image with every column right of the
// Percent mark white, framed, and is repainted at once.
void UpdateGauge(PixelSurface& Source, PixelSurface& Target, double Percent);

} // namespace app::gauge

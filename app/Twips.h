#pragma once

namespace app {

// The window was laid out at 15 twips per pixel.
inline constexpr int TwipsPerPixel = 15;
constexpr int Px(int twips)
{
    return twips / TwipsPerPixel;
}

// Outer widths of the main window: the user panel alone, or the user panel
// and the trace panel side by side. The fixed frame takes 90 twips of it.
inline constexpr int TraceClosedWidth = 5805;
inline constexpr int TraceOpenWidth = 10380;
inline constexpr int FrameWidth = 90;

} // namespace app

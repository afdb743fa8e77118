#pragma once

namespace app {

// The first column of a gauge width pixels wide that UpdateGauge whitens at
// a percent, by UpdateGauge's own arithmetic (the width per percent as a
// 32-bit float, the mark in double precision), kept between 0 and width+1.
// While the buffer it copies is unchanged, the gauge's picture depends on
// this column alone: two updates that give the same column look the same.
int FirstWhiteColumn(int width, double percent);

} // namespace app

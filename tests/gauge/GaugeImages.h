#pragma once

#include <QImage>
#include <QRgb>

#include <gtest/gtest.h>

// Pictures of the gauge built straight from its tables and per-row formulas,
// without the drawing code, to compare whole images against.
namespace gaugetest {

inline constexpr int kWidth = 137;
inline constexpr int kHeight = 25;
// A colour the gauge never draws, so a pixel left at the background shows.
inline const QRgb kBackground = qRgb(255, 0, 255);
inline const QRgb kWhite = qRgb(255, 255, 255);

// The start colour of gradient column c (1 to 135) at 137 pixels.
QRgb StartColour(int c);

// A start component v shaded for row y (1 to 23) of a 25-pixel column.
int Shade(int v, int y);
QRgb ShadedPixel(QRgb start, int y);

// A cleared 137 x 25 image with gradient columns 1 to `columns` painted.
QImage ExpectedGradient(int columns);

// The frame drawn over an image, from the description of its edges.
void ApplyExpectedFrame(QImage& image);

// Equal sizes and every pixel equal; names the first differing pixel.
::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected);

std::string Rgb(QRgb colour);

} // namespace gaugetest

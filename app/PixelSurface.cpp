/*
 * Keeps all drawing in an RGB32 image. Resize replaces the image and clears it, PSet and Line
 * paint in the fore colour and drop pixels off the image, and CopyFrom and SetImage replace the
 * whole image.
 */
#include "app/PixelSurface.h"

#include <cstdlib>

namespace app {

PixelSurface::PixelSurface(int width, int height, QRgb background)
    : m_backColor(background)
{
    // m_backColor is already set at this point, so the first clear uses the given background.
    Resize(width, height);
}

void PixelSurface::Resize(int width, int height)
{
    m_image = QImage(width, height, QImage::Format_RGB32);
    Cls();
}

void PixelSurface::Cls()
{
    // Changing the back colour alone repaints nothing; only this call or Resize applies it.
    m_image.fill(m_backColor);
}

void PixelSurface::PSet(int x, int y)
{
    if (m_image.valid(x, y))
        m_image.setPixel(x, y, m_foreColor);
}

// Example: Line(3, 0, 6, 0) paints x = 3, 4 and 5. When start and end are the same point, nothing
// is painted.
void PixelSurface::Line(int x1, int y1, int x2, int y2)
{
    // Bresenham's walk, stopping one step short of the end point so that
    // lines drawn end to start join without painting a pixel twice.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        PSet(x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void PixelSurface::CopyFrom(const PixelSurface& other)
{
    // copy() detaches the image, so later drawing on this surface leaves the other surface's image
    // untouched.
    m_image = other.m_image.copy();
}

void PixelSurface::SetImage(const QImage& image)
{
    m_image = image.convertToFormat(QImage::Format_RGB32);
}

void PixelSurface::Hide()
{
    m_visible = false;
}

} // namespace app

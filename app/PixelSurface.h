#pragma once

#include <QImage>
#include <QRgb>

namespace app {

// A drawing surface in pixel scale that keeps what is drawn into it in an
// image of its own: the operations the progress gauge draws with. It needs no
// window; a picture box shows one on screen.
class PixelSurface {
public:
    PixelSurface() = default;
    PixelSurface(int width, int height, QRgb background);
    virtual ~PixelSurface() = default;

    int ScaleWidth() const { return m_image.width(); }
    int ScaleHeight() const { return m_image.height(); }

    QRgb BackColor() const { return m_backColor; }
    void SetBackColor(QRgb colour) { m_backColor = colour; }
    QRgb ForeColor() const { return m_foreColor; }
    void SetForeColor(QRgb colour) { m_foreColor = colour; }

    // A new image of the given size, cleared to the background colour.
    void Resize(int width, int height);
    // Every pixel takes the background colour.
    void Cls();
    // One pixel in the drawing colour; one outside the surface is dropped.
    void PSet(int x, int y);
    // A one-pixel line in the drawing colour from (x1, y1) towards (x2, y2),
    // painting its start point and not its end point; pixels outside the
    // surface are dropped.
    void Line(int x1, int y1, int x2, int y2);
    // The image becomes a copy of another surface's image.
    void CopyFrom(const PixelSurface& other);
    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }

    virtual bool Visible() const { return m_visible; }
    virtual void Hide();
    // Shows the image on screen now; a surface without a window has nothing
    // to show.
    virtual void Refresh() { }

private:
    QImage m_image;
    QRgb m_backColor = qRgb(255, 255, 255);
    QRgb m_foreColor = qRgb(0, 0, 0);
    bool m_visible = true;
};

} // namespace app

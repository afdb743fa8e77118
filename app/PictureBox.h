#pragma once

#include "app/PixelSurface.h"

#include <QImage>
#include <QWidget>

namespace app {

// A picture box: a borderless panel that shows a background picture, or the
// image drawn into it, which it keeps and repaints itself from.
class PictureBox : public QWidget, public PixelSurface {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return Image(); }

    // Makes the kept image a drawing surface of the box's own size in pixels,
    // cleared to the given background colour.
    void UseAsDrawingSurface(QRgb background);

    bool Visible() const override { return !isHidden(); }
    void Hide() override;
    void Refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace app
